#pragma once

#include "views/user/settingRow.h"

// The older setting switch, available by name with settingRow's template and contract:
// its "gdpr" and "quality" switches are switches of their own (no consent request, the
// stage quality untouched, never disabled) and it adds no tracking note.
class BKP_settingRow : public settingRow {
public:
    explicit BKP_settingRow(Initialize& app) : settingRow(app, QStringLiteral("BKP_settingRow")) {}

protected:
    bool switches(const QString& type) const override
    {
        return type != QLatin1String("gdpr") && type != QLatin1String("quality") && settingRow::switches(type);
    }
    bool addsTrackingNote() const override { return false; }
};
