#pragma once

#include "views/elements/LinkElement.h"

// The app's seven embedded faces, one line each (tf1 ... tf7), each written in its face and
// reading its name, over the element's background (colour, image) with three dividers
// (rowDiv, rowDiv2, rowDiv3). Its height is its template's; it takes no taps.
class FontsetRow : public LinkElement {
public:
    explicit FontsetRow(Initialize& app) : LinkElement(app, QStringLiteral("FontsetRow")) {}

    // The faces of tf1 ... tf7, in that order.
    static const QStringList& faces();

protected:
    void layout() override;
};
