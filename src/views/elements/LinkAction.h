#pragma once

#include "Startup/ScreenArguments.h"
#include "display/Node.h"
#include "runtime/Json.h"

#include <QString>

class Initialize;

// What a link does when it is tapped, made once from its navigation record and kept
// for every tap: an outside address (targetView "external") opened through the URL
// opener with an "External URL" event, a screen opened through Screens::getScreen
// with the same ScreenArguments each time, or nothing (targetView "none").
class LinkAction {
public:
    LinkAction() = default;
    // The ScreenGroup copies name (from target_headerbar_title), targetView,
    // targetViewId, systemCall, the three target_cat_*_override keys and preset as
    // they stand (absent stays absent); the arguments carry the preset override.
    // canGoBack is false only for the text "0"; screenParams is the record's when set.
    LinkAction(const Record& navigationParams, const Record& presetOverride);

    ScreenArguments ctaArguments;
    Record screenGroup; // ctaArguments.screen, the same record
    bool canGoBack = true;
    QString screenParams;
    QString externalUrl; // set only for an outside link with an address

    QString targetView() const { return targetView_; }
    bool inert() const { return targetView_ == QLatin1String("none"); }
    bool external() const { return targetView_ == QLatin1String("external"); }

    // The outside address, when there is one the URL opener takes; "" (with a debug
    // message) for an outside link without an address or with a refused scheme.
    QString openableUrl(const Initialize& app) const;

    // The tap's action, after the "Tap" feedback. `caller` becomes the opened screen's
    // caller; `fromScreen` names the screen the link stands on, for the event's label.
    // An outside link without an address, or with a scheme the opener refuses, does
    // nothing but say so in a debug message.
    void run(Initialize& app, const NodePtr& caller, const QString& fromScreen) const;

private:
    QString targetView_;
};
