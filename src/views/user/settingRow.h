#pragma once

#include "display/StyleSheet.h"
#include "views/elements/LinkElement.h"

#include <QString>

#include <memory>

class TapFilter;
class TextField;

// A setting switch of an element screen (elements of type "3"): an icon, a title and a
// subtitle, a two-state switch at the right (switchObj: the track Bkg and the knob
// Toggle) and, below the texts, up to three HTML notes (textOnTF, textOffTF,
// textDisabledTF), of which the one that matches the switch shows; the others stand
// parked right of the row. A tap on switchBTN (the row from its top to one indent below
// its texts) gives the "Tap" feedback, then sets the setting that settingType names to
// the opposite of what the switch shows:
//   "gdpr"          the analytics consent: collection follows at once, the server is
//                   told; disabled while the consent status is not known
//   "keepMeLogged", "vibration", "audio" (the sounds follow), "messages"
//                   the user's stored flags, written and saved at once
//   "quality"       the stage's quality and frame rate, 60 or 40 (not stored)
//   "geolocation"   location use, stored; the position updates start and stop with it.
//                   Disabled without the permission or without a position: a tap then
//                   asks for the permission, or explains where to switch location on
//   any other type  a switch of its own that changes nothing else
// Knob and notes move into their place at every refresh (after the layout and after a
// tap); each refresh stops the tweens of the one before. The row is H high (element_height,
// on tablets element_height_t, or element_height when that is empty); its texts and
// notes are laid out from the top and may run past H.
class settingRow : public LinkElement {
public:
    explicit settingRow(Initialize& app) : settingRow(app, QStringLiteral("settingRow")) {}

    QString switchType;
    bool switchState = false; // the state shown
    bool switchDisabled = false;
    bool gotNotes = false; // at least one note has a text
    quint32 subColor = 0;  // the subtitle's colour (baseColor is the title's)
    StyleSheetPtr primarySheet, secondarySheet;

    // The tap's action.
    void changeSwitchState();
    // The refresh: reads the state and whether the switch is disabled, then moves the
    // knob and (once the notes have texts) the notes there over moveTime seconds.
    void checkSwitch(const NodePtr& Switch, double moveTime);
    // Where the notes that don't show stand: the stage width, taken in the row's units,
    // and never inside the row.
    double parkedX() const;

    std::shared_ptr<TextField> note(const char* name) const { return field(name); }
    const std::shared_ptr<TapFilter>& switchTap() const { return switchTap_; }

protected:
    settingRow(Initialize& app, QString className) : LinkElement(app, std::move(className)) {}
    void layout() override;
    // Whether the row switches this setting itself (otherwise the switch is its own).
    virtual bool switches(const QString& type) const;
    // Whether a "gdpr" row adds the tracking note to its notes.
    virtual bool addsTrackingNote() const { return true; }

private:
    void readState();
    void applySetting();
    QString trackingNote() const;
    double animationTime() const;

    std::shared_ptr<TapFilter> switchTap_;
};
