#pragma once

#include "display/Node.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DoubleTapRecognizer;
class Initialize;
class TextField;

// The app's own on-screen keyboard: key areas that turn presses into text, sent as the
// stage event "softKeyPressed" (its "data" the text: a character, " ", ",", "." or
// "del") for the field that has the focus to take. Two layouts, "letters" (with a
// one-shot shift and a shift lock) and "symNum" (symbols and digits), drawn by one skin
// image from the server: a strip of four pictures (letters, shift, lock, symbols) as
// wide as the keyboard, chosen by system and by phone or tablet.
//
// Its host adds it to the stage unscaled (it lays itself out in stage pixels, as wide
// as the stage and the template's bkgDimMC high in base units) with its top edge at the
// stage's height less rowHeight(), sets `focused` and removes it when the typing is
// over. The keyboard never hides itself: "close" (and a press above it, on focusOutMC)
// only raises "keyboardClose" on the keyboard, for its host.
//
// Template children: bkgDimMC (the plate; its height is the keyboard's), bkgImageContainer
// (the skin, masked by bkgMask), buttonGrid (row1 _1.._10, row2 _1.._9, row3 _1.._9,
// row4 _1.._5: the key areas), focusOutMC (the area above). A press on a key area is
// its key; the first key of row 3 is a single tap (once no second tap came in
// Conf.Params.double_tap_time) or a double tap (column 0). What is typed is never
// logged or traced: passwords pass through here.
class keyboard : public Node {
public:
    static inline const QString SoftKeyPressed = QStringLiteral("softKeyPressed");
    static inline const QString CloseRequested = QStringLiteral("keyboardClose");
    static inline const QString Letters = QStringLiteral("letters");
    static inline const QString SymNum = QStringLiteral("symNum");

    explicit keyboard(Initialize& app);
    QString kind() const override { return QStringLiteral("keyboard"); }

    // Set by the host: the field that receives the typing (null: the focus stays).
    std::weak_ptr<TextField> focused;

    double row_height = 0; // the keyboard's height in stage pixels
    double row_width = 0;  // its width in stage pixels (the stage's)
    QString currentLayout = Letters;
    bool shiftOn = false;
    bool shiftLock = false;
    QString bkgImage;   // the skin's path under the server base URL, "" for none
    NodePtr bkgImageClip; // the skin's box; null without a skin

    // The two tables: [row 1..4][column 0..10], "" where there is no key.
    using KeyTable = std::vector<QStringList>;
    KeyTable letters, symNum;
    const KeyTable* keyValues = &letters;

    // One press of the key at (row, column); feedback unless `feedback` is false.
    void KeyPressHandler(int row, int column, bool feedback = true);
    // Makes the layout's table current and shows its skin picture; `output` is what the
    // press yielded ("" for nothing).
    void switchTo(const QString& layout, const QString& output);
    // The skin picture shown: 0 letters, 1 shift, 2 shift lock, 3 symbols.
    int picture() const { return picture_; }
    // The keyboard's height in stage pixels, known from its template before it is shown.
    double heightPx() const;

    static KeyTable lettersTable();
    static KeyTable symNumTable();
    // The value at (row, column) of a table; "" outside it.
    static QString valueAt(const KeyTable& table, int row, int column);

protected:
    void onFirstShown() override;

private:
    void addButtonListeners();
    void showPicture(int k);
    void refocus();

    Initialize& app_;
    std::shared_ptr<DoubleTapRecognizer> shiftTaps_;
    int picture_ = 0;
    bool laidOut_ = false;
};
