/*
 * Turns touches on the template's key areas into text events on the stage. Each area is tied to a
 * row and column, and KeyPressHandler looks that place up in the table keyValues points at, so
 * changing the layout swaps the table and the skin picture while the areas and their listeners
 * stay. The shift flags and currentLayout are the state between presses; switchTo() brings table
 * and picture in line with them after each press. The layout work is done once, on the first show,
 * and has to measure the template before it stretches anything.
 */
#include "views/user/keyboard.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Dev.h"
#include "Startup/Effects.h"
#include "Startup/Helper.h"
#include "Startup/Loaders.h"
#include "Startup/Stg.h"
#include "display/Gestures.h"
#include "display/InputEvents.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "views/TapFilter.h"

namespace {

const int kColumns = 11; // 0 .. 10

// Pads a row with empty strings to kColumns cells, so that the rows of a table are equally long:
// the six cells of the bottom row become eleven. An empty cell is a place without a key.
QStringList row(std::initializer_list<const char*> keys)
{
    QStringList r;
    for (const char* k : keys)
        r << QString::fromUtf8(k);
    while (r.size() < kColumns)
        r << QString();
    return r;
}

// The areas of each row and how many keys it has.
const int kKeysInRow[] = {0, 10, 9, 9, 5};

} // namespace

keyboard::keyboard(Initialize& app) : Node(QStringLiteral("keyboard")), app_(app)
{
    letters = lettersTable();
    symNum = symNumTable();
    // Points at the member, so a later assignment to letters leaves the pointer valid.
    keyValues = &letters;
}

// Row 0 is empty and column 0 is mostly filler, so that row and column match the template's names
// row1.. and _1... A cell such as "q,Q" holds the plain and the shifted character. "shiftLock"
// stands in column 0 of row 3, where no key area is; the double tap on the shift key asks for it.
keyboard::KeyTable keyboard::lettersTable()
{
    return {row({}),
            row({"", "q,Q", "w,W", "e,E", "r,R", "t,T", "y,Y", "u,U", "i,I", "o,O", "p,P"}),
            row({"", "a,A", "s,S", "d,D", "f,F", "g,G", "h,H", "j,J", "k,K", "l,L"}),
            row({"shiftLock", "shift", "z,Z", "x,X", "c,C", "v,V", "b,B", "n,N", "m,M", "del"}),
            row({"", "symNum", ",", " ", ".", "close"})};
}

// Has the same shape as the letters table, so the same areas serve both. "close" stands at row 4,
// column 5 in both, which the press above the keyboard relies on.
keyboard::KeyTable keyboard::symNumTable()
{
    return {row({}),
            row({"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}),
            row({"", "@", "#", "&", "_", "-", "+", "(", ")", "/"}),
            row({"", "=", "*", "\"", "'", ":", ";", "?", "!", "del"}),
            row({"", "letters", ",", " ", ".", "close"})};
}

QString keyboard::valueAt(const KeyTable& table, int r, int column)
{
    if (r < 0 || r >= int(table.size()) || column < 0 || column >= table[r].size())
        return {};
    return table[r][column];
}

// Reads the plate as it stands in the template: 220 base units at a stageScale of 2 give 440
// pixels, and no plate gives 0. It is for use before the first show; onFirstShown() keeps the
// result in row_height and then stretches the plate.
double keyboard::heightPx() const
{
    const Stg* stg = app_.get<Stg>();
    const NodePtr dim = child(QStringLiteral("bkgDimMC"));
    return (dim ? dim->height() : 0) * (stg ? stg->stageScale : 1);
}

void keyboard::onFirstShown()
{
    // Guards the set-up against a second run, which would add the listeners and the skin box
    // again.
    if (!laidOut_) {
        laidOut_ = true;
        const Stg* stg = app_.get<Stg>();
        Stage* stage = this->stage();
        // The rows' sizes are the template's before anything is stretched.
        row_height = heightPx();
        row_width = stg ? stg->baseW * stg->stageScale : (stage ? stage->stageWidth() : 0);
        const double stageH = stg ? stg->stageH : (stage ? stage->stageHeight() : 0);
        // `focused` starts empty; a host that named its field before this frame keeps it.
        shiftOn = shiftLock = false;
        currentLayout = Letters;

        for (const char* name : {"buttonGrid", "bkgMask", "bkgDimMC"})
            if (const NodePtr n = child(QLatin1String(name))) {
                n->setPosition(0, 0);
                n->setWidth(row_width);
                n->setHeight(row_height);
            }
        if (const NodePtr above = child(QStringLiteral("focusOutMC"))) {
            above->setWidth(row_width);
            above->setHeight(std::max(0.0, stageH - row_height));
            // On a stage 1000 high with a keyboard of 300, the area is 700 high and starts at
            // -700, so it ends at the keyboard's top edge.
            above->setPosition(0, -(stageH - row_height));
        }

        const bool tablet = app_.get<Dev>() && app_.get<Dev>()->isTablet();
        const bool android = app_.config().OPERATING_SYSTEM == QLatin1String("Android");
        // An Android tablet asks for "android_keyboard_image_t"; a system other than Android takes
        // the "ios" names.
        const QString key = QStringLiteral("%1_keyboard_image_%2")
                                .arg(android ? QStringLiteral("android") : QStringLiteral("ios"),
                                     tablet ? QStringLiteral("t") : QStringLiteral("p"));
        const Conf* conf = app_.get<Conf>();
        bkgImage = conf ? conf->Params.str(key) : QString();
        const NodePtr container = child(QStringLiteral("bkgImageContainer"));
        if (!bkgImage.isEmpty() && container) {
            // The box exists before its image does, so showPicture() can already move it while the
            // image loads.
            bkgImageClip = Helper::createEmptyMc(row_width, row_height);
            container->addChild(bkgImageClip);
            if (Loaders* loaders = app_.get<Loaders>()) {
                const Dev* dev = app_.get<Dev>();
                loaders->loadImage(app_.config().DOMAIN_ROOT + bkgImage, 0, bkgImageClip, row_width, row_height,
                                   QStringLiteral("background") + (dev ? dev->devSuffix : QString()),
                                   QStringLiteral("proportionalOutside"), QStringLiteral("top"),
                                   QStringLiteral("left"), false, QString(), false, false);
            }
        } else if (container) {
            container->removeFromParent();
        }

        addButtonListeners();
        letters = lettersTable();
        symNum = symNumTable();
        keyValues = &letters;
        showPicture(0);
    }
    Node::onFirstShown();
}

void keyboard::addButtonListeners()
{
    TapFilter::useTouchPoints(app_);
    // The listeners sit on the keyboard's own descendants; a shared pointer in them would form a
    // cycle and keep the keyboard alive.
    const std::weak_ptr<Node> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<keyboard>(weak.lock()); };
    const NodePtr grid = child(QStringLiteral("buttonGrid"));
    for (int r = 1; r <= 4 && grid; ++r) {
        const NodePtr rowNode = grid->child(QStringLiteral("row%1").arg(r));
        for (int k = 1; rowNode && k <= kKeysInRow[r]; ++k) {
            const NodePtr area = rowNode->child(QStringLiteral("_%1").arg(k));
            if (!area)
                continue;
            if (r == 3 && k == 1) {
                // The shift key is told apart by taps; its press only keeps the focus
                // where the typing goes.
                area->addListener(TouchEvents::Begin, [self](Event&) {
                    if (const auto kb = self())
                        kb->refocus();
                });
                DoubleTapRecognizer::DoubleOptions options;
                const Conf* conf = app_.get<Conf>();
                const double window = conf ? conf->Params.num(QStringLiteral("double_tap_time"), 300) : 300;
                // A window of zero or less falls back to 300 ms, the same as a missing setting.
                options.maxIntervalMs = qint64(window > 0 ? window : 300);
                options.singleTaps = true;
                shiftTaps_ = DoubleTapRecognizer::attach(area, options);
                area->addListener(GestureEvents::SingleTap, [self](Event&) {
                    if (const auto kb = self())
                        kb->KeyPressHandler(3, 1, false);
                });
                area->addListener(GestureEvents::DoubleTap, [self](Event&) {
                    if (const auto kb = self())
                        kb->KeyPressHandler(3, 0, false);
                });
                continue;
            }
            area->addListener(TouchEvents::Begin, [self, r, k](Event&) {
                if (const auto kb = self())
                    kb->KeyPressHandler(r, k);
            });
        }
    }
    if (const NodePtr above = child(QStringLiteral("focusOutMC")))
        above->addListener(TouchEvents::Begin, [self](Event&) {
            // Row 4, column 5 is "close" in both tables, so a press above acts like that key,
            // without sound or vibration.
            if (const auto kb = self())
                kb->KeyPressHandler(4, 5, false);
        });
}

// Without a living field or without a stage the focus stays where it is.
void keyboard::refocus()
{
    Stage* stage = this->stage();
    if (const auto field = focused.lock(); field && stage)
        stage->setFocus(field);
}

void keyboard::KeyPressHandler(int r, int column, bool feedback)
{
    // Listeners of the events sent below may drop the last reference to the keyboard, while its
    // members are still used after the dispatch.
    const NodePtr keep = weak_from_this().lock();
    if (feedback) {
        if (Effects* effects = app_.get<Effects>()) {
            if (app_.config().OPERATING_SYSTEM == QLatin1String("iOS"))
                effects->playSound(QStringLiteral("Tap"));
            else
                effects->playVibration(QStringLiteral("Keyboard"));
        }
    }
    // The field that lost the focus to the key has it back, its focus-in done, before
    // the text goes out.
    refocus();

    const QString value = valueAt(*keyValues, r, column);
    QString output;
    bool close = false;
    if (value == QLatin1String("close")) {
        close = true;
    } else if (value == QLatin1String("del") || value == QLatin1String(" ") || value == QLatin1String(",") ||
               value == QLatin1String(".")) {
        output = value;
    } else if (value == Letters || value == SymNum) {
        currentLayout = value;
    } else if (value == QLatin1String("shift")) {
        // With the lock on, a single tap clears both flags; otherwise it turns the one-shot shift
        // on or off.
        if (shiftLock)
            shiftOn = shiftLock = false;
        else
            shiftOn = !shiftOn;
    } else if (value == QLatin1String("shiftLock")) {
        shiftOn = false;
        shiftLock = !shiftLock;
    } else if (!value.isEmpty()) {
        // "q,Q" gives "q" or, with shift or lock, "Q"; "1" has one part and ignores both. The
        // comma key has to be caught in the branch above, since splitting "," gives two empty
        // parts.
        const QStringList parts = value.split(QLatin1Char(','));
        output = (shiftOn || shiftLock) && parts.size() > 1 ? parts.at(1) : parts.at(0);
    }
    if (!output.isEmpty())
        if (Stage* stage = this->stage()) {
            const NodePtr keepStage = stage->weak_from_this().lock();
            // The text travels in the event only; the trace writes the event's name.
            stage->dispatch(SoftKeyPressed, {{QStringLiteral("data"), output}});
        }
    // Comes after the text is chosen, because a one-shot shift that produced a character is
    // cleared in there.
    switchTo(currentLayout, output);
    // Sent last: the host may remove the keyboard in answer to it.
    if (close)
        dispatch(CloseRequested);
}

void keyboard::switchTo(const QString& layout, const QString& output)
{
    currentLayout = layout;
    // Returns before the shift flags are looked at, so a shift set among the letters is still set
    // on the way back from the symbols.
    if (layout == SymNum) {
        keyValues = &symNum;
        showPicture(3);
        return;
    }
    keyValues = &letters;
    if (shiftLock) {
        showPicture(2);
    } else if (shiftOn) {
        // Pressing shift yields no text and shows picture 1; the "Q" that follows yields text,
        // ends the shift and returns to picture 0. The lock is tested first and outlasts any
        // number of characters.
        if (!output.isEmpty()) {
            shiftOn = false;
            showPicture(0);
        } else {
            showPicture(1);
        }
    } else {
        showPicture(0);
    }
}

// The skin's box moves, not the image in it: an image that arrives after a key press
// shows the picture of the state it finds.
void keyboard::showPicture(int k)
{
    // Kept even without a skin, so picture() answers in either case. With row_height 300, picture
    // 2 puts the box at -600.
    picture_ = k;
    if (bkgImageClip)
        bkgImageClip->setY(-k * row_height);
}
