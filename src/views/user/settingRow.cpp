/*
 * Drives a settings row: a switch with a knob, a title, a subtitle and up to three notes, one for
 * each of on, off and disabled. The setting itself lives in Defaults, Stg or Geo, and the row
 * keeps a copy in switchState and switchDisabled. layout() builds the row and arms the tap; a tap
 * runs changeSwitchState(), which writes the setting through applySetting() and then calls
 * checkSwitch() to read it back and animate knob and notes. Types outside the known list keep
 * their state in the row alone.
 */
#include "views/user/settingRow.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Datas.h"
#include "Startup/Defaults.h"
#include "Startup/Dev.h"
#include "Startup/Geo.h"
#include "Startup/Helper.h"
#include "Startup/Messages.h"
#include "Startup/Stats.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "runtime/Tween.h"
#include "views/TapFilter.h"
#include "views/elements/ElementHtmlStyleSheet.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kGdpr = QStringLiteral("gdpr");
const QString kKeepMeLogged = QStringLiteral("keepMeLogged");
const QString kQuality = QStringLiteral("quality");
const QString kVibration = QStringLiteral("vibration");
const QString kAudio = QStringLiteral("audio");
const QString kMessages = QStringLiteral("messages");
const QString kGeolocation = QStringLiteral("geolocation");

// Knob places in the switch's own units.
constexpr double kKnobOn = 24;
constexpr double kKnobOff = 8;
// The share of the subtitle colour in a disabled knob.
constexpr double kDisabledTint = 0.1;

// The order matters: layout() pairs these by index with its shows and keys arrays.
const char* const kNotes[] = {"textOnTF", "textOffTF", "textDisabledTF"};

// A tween to a tint of `colour` by `amount`, from the tint the view shows.
TweenProps tintTo(quint32 colour, double amount)
{
    // The colour is split into its bytes, so 0xFF8000 gives red 255, green 128 and blue 0.
    return {{QStringLiteral("tintRed"), double((colour >> 16) & 0xFF)},
            {QStringLiteral("tintGreen"), double((colour >> 8) & 0xFF)},
            {QStringLiteral("tintBlue"), double(colour & 0xFF)},
            {QStringLiteral("tintAmount"), amount}};
}

} // namespace

// Tells whether the type is backed by a setting. For any other type readState() and applySetting()
// do nothing, and a tap merely flips switchState.
bool settingRow::switches(const QString& type) const
{
    return type == kGdpr || type == kKeepMeLogged || type == kQuality || type == kVibration || type == kAudio ||
           type == kMessages || type == kGeolocation;
}

// A missing, negative or non-finite configured time becomes 0, so the tweens get a usable
// duration.
double settingRow::animationTime() const
{
    const Conf* conf = app_.get<Conf>();
    const double t = conf ? conf->Params.num(QStringLiteral("content_animation_time"), 0) : 0;
    return std::isfinite(t) && t > 0 ? t : 0;
}

// The x at which a note is out of sight, at or beyond the row's right edge. With a stage 320 wide
// and a row of 400 it is 400. Before layout() has set row_width, baseW() stands in.
double settingRow::parkedX() const
{
    const Stg* stg = app_.get<Stg>();
    // The stage width is in pixels: on a stage of fewer pixels than base units it would
    // leave a "hidden" note inside the row.
    return std::max(stg ? stg->stageW : 0.0, row_width > 0 ? row_width : baseW());
}

// Copies the stored setting into the row. Only the gdpr and geolocation types write
// switchDisabled; the others leave it as layout() reset it. Without the object that holds the
// setting, the old state stays.
void settingRow::readState()
{
    if (!switches(switchType))
        return; // a switch of its own keeps what it shows
    const Defaults* d = app_.get<Defaults>();
    // Quality is read from Stg, so it is handled before the test for Defaults.
    if (switchType == kQuality) {
        if (const Stg* stg = app_.get<Stg>())
            switchState = stg->highQuality;
        return;
    }
    if (!d)
        return;
    if (switchType == kGdpr) {
        switchState = d->gdprEnabled;
        // Without a consent status the switch is shown disabled, whatever gdprEnabled says.
        switchDisabled = d->gdprStatus.isEmpty();
    } else if (switchType == kKeepMeLogged) {
        switchState = d->keepMeLogged;
    } else if (switchType == kVibration) {
        switchState = d->vibrationEnabled;
    } else if (switchType == kAudio) {
        switchState = d->audioEnabled;
    } else if (switchType == kMessages) {
        switchState = d->messageEnabled;
    } else if (switchType == kGeolocation) {
        switchState = d->geoEnabled;
        const Geo* geo = app_.get<Geo>();
        // The null test comes first, so a missing Geo counts as disabled and is not dereferenced.
        switchDisabled = !geo || !geo->authorised() || !geo->locationAvailable();
    }
}

// Refreshes the state and animates towards it. The knob moves at once; the notes move only when
// gotNotes is set. A missing switch or note is skipped.
void settingRow::checkSwitch(const NodePtr& Switch, double moveTime)
{
    readState();
    const NodePtr knob = Switch ? Switch->child(QStringLiteral("Toggle")) : nullptr;
    const auto on = field("textOnTF"), off = field("textOffTF"), disabled = field("textDisabledTF");
    Tweens& tweens = app_.tweens();
    // Quick taps: what the last refresh started stops here, a note still waiting out
    // its delay too.
    for (const NodePtr& n : {knob, NodePtr(on), NodePtr(off), NodePtr(disabled)})
        if (n)
            tweens.killTweensOf(n.get());

    const double t = moveTime;
    const double p = indent();
    const double park = parkedX();
    const auto moveKnob = [&](double x, quint32 colour, double amount) {
        if (!knob)
            return;
        TweenVars vars;
        // Place and tint share one tween, so the knob arrives and finishes colouring together.
        vars.to = tintTo(colour, amount);
        vars.to.insert(vars.to.begin(), {QStringLiteral("x"), x});
        tweens.to(knob, t, std::move(vars));
    };
    const auto leave = [&](const std::shared_ptr<TextField>& n) {
        // Leaving takes t, the same time an arriving note waits, so two notes don't cross.
        if (n)
            tweens.to(n, t, TweenVars{.to = {{QStringLiteral("x"), park}}});
    };
    const auto come = [&](const std::shared_ptr<TextField>& n, bool backEase) {
        if (!n)
            return;
        // With t = 0.3 the note waits 0.3 while the old one leaves, then takes 0.6 to slide in and
        // rests after 0.9.
        TweenVars vars{.to = {{QStringLiteral("x"), 2 * p}}, .delay = t};
        if (backEase)
            vars.easeNamed(QStringLiteral("Back.easeOut"));
        tweens.to(n, 2 * t, std::move(vars));
    };

    // Disabled outranks on: a disabled switch takes the last branch even when switchState is true.
    if (!switchDisabled && switchState) {
        moveKnob(kKnobOn, baseColor, 1);
        if (gotNotes) {
            leave(off);
            leave(disabled);
            come(on, true);
        }
    } else if (!switchDisabled) {
        moveKnob(kKnobOff, subColor, 1);
        if (gotNotes) {
            leave(on);
            leave(disabled);
            come(off, true);
        }
    } else {
        // The knob rests at the off place with only a tenth of the tint, which sets it apart from
        // a plain off.
        moveKnob(kKnobOff, subColor, kDisabledTint);
        if (gotNotes) {
            leave(on);
            leave(off);
            come(disabled, false);
        }
    }
}

// Writes the opposite of switchState to wherever the setting lives. It leaves switchState alone,
// so the caller must flip it afterwards, not before.
void settingRow::applySetting()
{
    if (!switches(switchType))
        return;
    // The user asks for the opposite of what the switch shows, even when the setting
    // changed under it since its last refresh (the user check may reset the consent):
    // a tap that meant "off" never sends a consent.
    const bool on = !switchState;
    if (switchType == kQuality) {
        if (Stg* stg = app_.get<Stg>())
            stg->setStageQuality(on ? QStringLiteral("HIGH") : QStringLiteral("LOW"));
        return;
    }
    Defaults* d = app_.get<Defaults>();
    Datas* datas = app_.get<Datas>();
    if (!d)
        return;
    if (switchType == kGdpr) {
        // Set before the two calls below: enableCollection() is given no value, and the consent
        // sent is derived from this field.
        d->gdprEnabled = on;
        // Collection follows the user's choice now, not only once the server has answered.
        if (Stats* stats = app_.get<Stats>())
            stats->enableCollection();
        // Without Datas no consent is sent, but the local choice stands.
        if (datas)
            datas->gdprConsent(d->gdprEnabled ? QStringLiteral("accept") : QStringLiteral("decline"));
    } else if (switchType == kKeepMeLogged) {
        d->storeKeepMeLogged(on);
    } else if (switchType == kVibration) {
        d->storeSwitch(Defaults::Switch::Vibration, on);
    } else if (switchType == kAudio) {
        d->storeSwitch(Defaults::Switch::Audio, on);
        if (datas)
            datas->checkAudioStatus();
    } else if (switchType == kMessages) {
        d->storeSwitch(Defaults::Switch::Message, on);
    } else if (switchType == kGeolocation) {
        // Switched off, the updates stop too: no position is taken that nothing may use.
        if (Geo* geo = app_.get<Geo>())
            geo->setLocationUse(on);
        else
            d->storeSwitch(Defaults::Switch::Geo, on);
    }
}

// Handles a tap. An enabled switch is written, saved and redrawn; a disabled one reacts only for
// geolocation, where the tap leads the user to what blocks it.
void settingRow::changeSwitchState()
{
    const NodePtr sw = child(QStringLiteral("switchObj"));
    if (!switchDisabled) {
        applySetting();
        // For the known types checkSwitch() reads the setting again and overrides this flip where
        // it can; for the others the flip is the whole change.
        switchState = !switchState;
        // Saved after applySetting(), so the value just changed is in the store by then.
        if (KeyValueStore* store = app_.platform().store.get())
            store->save();
        checkSwitch(sw, animationTime());
        return;
    }
    if (switchType != kGeolocation)
        return;
    Geo* geo = app_.get<Geo>();
    // A missing permission is asked for first. The alert covers the other case, where permission
    // is given but no location is available, and also a missing Geo.
    if (geo && !geo->authorised()) {
        geo->checkPermissions(QStringLiteral("settings"));
    } else if (Messages* messages = app_.get<Messages>()) {
        messages->showAlert(QStringLiteral("geosettings"), Conf::userText(app_, QStringLiteral("MESSAGE_TITLE_GEO_DISABLED")),
                            Conf::userText(app_, QStringLiteral("MESSAGE_GEO_DISABLED_CONTENT")), false, true);
    }
    // Drawn again because the permission check may already have changed what readState() finds.
    checkSwitch(sw, animationTime());
}

// The extra text that layout() appends to each non-empty note of a gdpr row. It is empty on
// Android, once tracking is authorised, or when Conf has no such text.
QString settingRow::trackingNote() const
{
    if (!addsTrackingNote() || switchType != kGdpr)
        return {};
    const Conf* conf = app_.get<Conf>();
    const Dev* dev = app_.get<Dev>();
    const Defaults* d = app_.get<Defaults>();
    if (!conf || conf->Params.isEmpty(QStringLiteral("IDFA_disabled_text")) ||
        (dev && dev->deviceOs == QLatin1String("Android")) ||
        (d && d->authorisationStatus == QLatin1String("authorised")))
        return {};
    // The Conf entry only decides whether the note is wanted; the words shown come from the row's
    // own TypeParams.
    return TypeParams.isEmpty(QStringLiteral("IDFA_disabled_text"))
               ? QString()
               : Helper::removeDelimiters(TypeParams.str(QStringLiteral("IDFA_disabled_text")));
}

// Builds the row from its parameters in a fixed order: styles, state reset, geometry, first
// refresh, then texts from the top down, since each text's place depends on the heights above it.
// The notes come after the refresh because they need the state it read.
void settingRow::layout()
{
    TapFilter::useTouchPoints(app_);
    const ElementStyle s = style();
    const double p = indent();
    const double t = animationTime();

    // Formats, sheets and colours.
    formatField(s, "TitleTF", QStringLiteral("element_title"), TXF1, TXF1color);
    formatField(s, "SubtitleTF", QStringLiteral("element_subtitle"), TXF2, TXF2color);
    Initialize* app = &app_;
    const auto debug = [app](const QString& text) { app->debug(QStringLiteral("application"), text); };
    const auto sheet = [&](const char* name, const QString& group) {
        const auto f = field(name);
        return std::make_shared<const StyleSheet>(
            ElementHtmlStyleSheet::build(s, TXF1, f ? f->defaultTextFormat() : TextFormat(), debug, group));
    };
    // Both sheets start from TXF1 and differ in their group: primary for the on and off notes,
    // secondary for the disabled one.
    primarySheet = sheet("textOnTF", ElementHtmlStyleSheet::PrimaryGroup);
    secondarySheet = sheet("textDisabledTF", ElementHtmlStyleSheet::SecondaryGroup);
    for (const char* name : {"textOnTF", "textOffTF"})
        if (const auto f = field(name))
            f->setStyleSheet(primarySheet);
    if (const auto f = field("textDisabledTF"))
        f->setStyleSheet(secondarySheet);
    baseColor = TXF1.color;
    subColor = TXF2.color;
    resolveColours(s);

    switchType = TypeParams.str(QStringLiteral("settingType"));
    // Cleared on each layout because readState() sets it for two types only; a value left from an
    // earlier type would otherwise stick.
    switchDisabled = false;
    gotNotes = false;
    // Must precede checkSwitch() below, which parks notes by row_width.
    row_width = baseW();
    row_height = deviceHeight();
    const double W = row_width, H = row_height;

    // Geometry.
    const NodePtr sw = child(QStringLiteral("switchObj"));
    const NodePtr icon = child(QStringLiteral("iconContainer"));
    const NodePtr area = child(QStringLiteral("switchBTN"));
    const double switchW = sw ? sw->width() : 0;
    const double iconW = icon ? icon->width() : 0;
    if (area)
        area->setWidth(W);
    if (const NodePtr bkg = child(QStringLiteral("fullColorContainer"))) {
        bkg->setWidth(W);
        bkg->setHeight(H);
    }
    if (icon)
        icon->setPosition(2 * p, 2 * p);
    // With W = 400, p = 10 and a switch 50 wide, x is 330, which leaves 2p at the right edge.
    if (sw)
        sw->setPosition(W - 2 * p - switchW, 2.5 * p);
    const auto title = field("TitleTF"), subtitle = field("SubtitleTF");
    for (const auto& f : {title, subtitle})
        if (f) {
            // With the same numbers and an icon 40 wide, the texts start at 70 and are 250 wide,
            // ending at 320, one p short of the switch.
            f->setX(2 * p + iconW + p);
            f->setWidth(W - iconW - switchW - 6 * p);
        }
    if (title)
        title->setY(2 * p);
    for (const char* name : kNotes)
        if (const auto f = field(name)) {
            f->setX(2 * p);
            f->setWidth(W - 4 * p);
        }
    if (const NodePtr div = child(QStringLiteral("rowDiv"))) {
        div->setWidth(W);
        div->setX(W / 2);
    }
    if (const auto label = field("suggestedHeightTF"))
        label->setX(W - label->width() - p);

    // Tints.
    tintBackground();
    if (sw) {
        if (const NodePtr track = sw->child(QStringLiteral("Bkg")))
            Ui::setColor(*track, baseColor, 0.3);
        if (const NodePtr knob = sw->child(QStringLiteral("Toggle")))
            Ui::setColor(*knob, baseColor, 1);
    }
    if (const auto label = field("suggestedHeightTF"))
        label->setTextColor(subColor);

    // The first refresh: no note has a text yet, so only the knob moves.
    checkSwitch(sw, t);

    dividers({"rowDiv"});
    if (const NodePtr div = child(QStringLiteral("rowDiv")))
        div->setY(H);

    // When loadIcon() returns false the texts take over the icon's room: x is 20 and the width
    // 300, so they still end at 320.
    if (!loadIcon(0.5)) {
        for (const auto& f : {title, subtitle})
            if (f) {
                f->setX(2 * p);
                f->setWidth(W - switchW - 5 * p);
            }
    }

    // Texts from the top.
    double cursor = 2 * p;
    // The cursor advances only for texts that are shown. With p = 10, a title 30 high moves it
    // from 20 to 50, and a subtitle 20 high from there to 70.
    if (const auto f = showText("TitleTF", titleShown(), AspectParams.str(QStringLiteral("title"))))
        cursor += f->textHeight();
    if (const auto f = showText("SubtitleTF", subtitleShown(), AspectParams.str(QStringLiteral("subtitle")))) {
        f->setY(cursor);
        cursor += f->textHeight();
    }
    // The tap area ends one p below the texts, at 80 in that example, so the notes, which start at
    // 90, lie outside it.
    if (area)
        area->setHeight(cursor + p);

    // Notes: the one of the current state in place, the others parked.
    const double park = parkedX();
    const QString tracking = trackingNote();
    // Exactly one of these is true, by the same precedence as in checkSwitch().
    const bool shows[] = {!switchDisabled && switchState, !switchDisabled && !switchState, switchDisabled};
    const char* const keys[] = {"text_on", "text_off", "text_disabled"};
    double tallest = 0;
    for (int i = 0; i < 3; ++i) {
        const auto f = field(kNotes[i]);
        if (!f)
            continue;
        const QString key = QLatin1String(keys[i]);
        if (TypeParams.isEmpty(key)) {
            f->setHtmlText(QString());
            f->setPosition(park, cursor);
        } else {
            f->setHtmlText(Helper::removeDelimiters(TypeParams.str(key)) + tracking);
            // All filled notes share one y, so later refreshes need to tween only x.
            f->setPosition(shows[i] ? 2 * p : park, cursor + 2 * p);
            gotNotes = true;
        }
        // Measured over all three notes, parked ones included, so the suggested height also fits
        // the tallest state.
        tallest = std::max(tallest, f->textHeight());
    }

    loadBackground(W, H, 0.5);

    // Stacking, bottom to top.
    for (const char* name : {"TitleTF", "SubtitleTF", "textOnTF", "textOffTF", "textDisabledTF", "rowDiv",
                             "suggestedHeightTF", "switchBTN"})
        if (const NodePtr n = child(QLatin1String(name)))
            setChildIndex(n, numChildren() - 1);

    // The height the content needs, for the editors.
    const auto onNote = field("textOnTF");
    showSuggestedHeight((onNote ? onNote->y() : cursor) + tallest, 1);
    if (area)
        setChildIndex(area, numChildren() - 1);

    outlines();

    if (area) {
        // The handler is kept in the row's own switchTap_, so it holds the row weakly; a tap after
        // the row is gone finds a null pointer and does nothing.
        const std::weak_ptr<Node> self = shared_from_this();
        switchTap_ = TapFilter::arm(app_, area, [self] {
            if (const auto row = std::dynamic_pointer_cast<settingRow>(self.lock()))
                row->changeSwitchState();
        });
    }
}
