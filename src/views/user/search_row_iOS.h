#pragma once

#include "views/user/SearchFieldRow.h"

// A search row typed in its own field SearchTF, created by no navigation. When the field
// gains the focus the row asks for the system keyboard and hears the text changes on the
// stage, each of which tests the text as search_row does; losing the focus ends it.
class search_row_iOS final : public SearchFieldRow {
public:
    explicit search_row_iOS(Initialize& app) : SearchFieldRow(app, false) {}
    QString kind() const override { return QStringLiteral("search_row_iOS"); }

protected:
    void watchField(const std::shared_ptr<TextField>& tf) override;
};
