#pragma once

#include "views/elements/LinkElement.h"

// The full-width link row: background colour and image, icon box at the left, a
// column of title, subtitle and counter beside it, centred in the row's authored
// height, a divider along the bottom, the tap area over all. Drawn from a render
// cache once laid out.
class LinkRow : public LinkElement {
public:
    explicit LinkRow(Initialize& app, QString className = QStringLiteral("LinkRow"))
        : LinkElement(app, std::move(className))
    {
    }
    double TitlesHeight = 0; // the text column's height
    double vOffset = 0;      // the running vertical position of the column

protected:
    void layout() override;
    // Steps a variant does its own way.
    virtual void loadBackgroundStep() { loadBackground(row_width, row_height, 1); }
    virtual bool loadIconStep() { return loadIcon(0.5); }
    virtual void afterOutlines() {}
    virtual void tapStep() { prepareTap(); }
};

// LinkRow on a template of its own (a taller row with a larger icon).
class LinkRow_L : public LinkRow {
public:
    explicit LinkRow_L(Initialize& app) : LinkRow(app, QStringLiteral("LinkRow_L")) {}
};
