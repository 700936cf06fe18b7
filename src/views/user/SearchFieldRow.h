#pragma once

#include "views/user/search_row.h"

#include <memory>

class TextField;

// What the two search rows with a native field share (search_row_Android2 and
// search_row_iOS): the field SearchTF styled from the preset's search_font_* keys (else
// element_primary_font_*), the hint SEARCH_TEXTFIELD_HINT drawn as a placeholder in the
// font colour darkened by 15 per cent (never the field's text, so it is never searched),
// the plate 0.2 more opaque and the text in the font colour while the field is in use,
// and the hint colour again when it is left. They search as search_row does, by POST,
// without a web page, a restart button or the user context.
class SearchFieldRow : public search_row {
public:
    std::shared_ptr<TextField> field() const;
    quint32 fontColor() const { return fontColor_; }
    quint32 hintColor() const { return hintColor_; }
    bool inUse() const { return hearing_ != nullptr; }

protected:
    SearchFieldRow(Initialize& app, bool autoSize);

    void layoutInput() override;
    // When the field comes into use and goes out of it (each row says what marks it).
    virtual void watchField(const std::shared_ptr<TextField>& tf) = 0;
    void gainField();
    void leaveField();
    // Held while the row hears the stage; listeners owned by it go with it.
    std::shared_ptr<int> hearing_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

private:
    void setPlateAlpha(double alpha);

    bool autoSize_;
    quint32 fontColor_ = 0;
    quint32 hintColor_ = 0;
};
