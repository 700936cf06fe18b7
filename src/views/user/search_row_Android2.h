#pragma once

#include "views/user/SearchFieldRow.h"

// A search row typed in its own field SearchTF, created by no navigation. The field takes
// the stage's focus when the row is first shown; while the system keyboard is up for it
// the row hears the keys on the stage and edits the text itself, at its end: Enter
// changes nothing, Backspace takes the last character (nothing on an empty text), any
// other key that types a character appends it; a key that types none is ignored. Each
// key heard then tests the text as search_row does.
class search_row_Android2 final : public SearchFieldRow {
public:
    explicit search_row_Android2(Initialize& app) : SearchFieldRow(app, true) {}
    QString kind() const override { return QStringLiteral("search_row_Android2"); }

    // One key heard: its Qt key code and the text it types.
    void searchTFupd(int key, const QString& text);

protected:
    void watchField(const std::shared_ptr<TextField>& tf) override;
};
