/*
 * Stands in for the screen engine behind the bridge: queries answer from plain flags a test sets
 * beforehand, and commands change none of those flags but append a line to one shared log, so
 * calls of different kinds can be checked in order.
 */
#pragma once

#include "Startup/WebBridge.h"

#include <QStringList>

#include <vector>

// The screen engine as the bridge sees it, recording what it is asked.
struct RecordingBridgeScreens : BridgeScreens {
    bool current = true;
    bool main = false;
    bool recreate = false;
    QStringList log;
    // These four lists grow together in openScreen, so index i in each describes the same opening;
    // the log gets only the word "open".
    std::vector<ScreenArguments> opened;
    std::vector<bool> openedRecreate, openedCanGoBack;
    QList<QJsonValue> openedParams;

    bool hasCurrent() const override { return current; }
    bool currentIsMain() const override { return main; }
    bool currentRecreate() const override { return recreate; }
    void setUsePreloader(bool on) override { log << QStringLiteral("usePreloader %1").arg(on); }
    void setCanGoBack(bool on) override { log << QStringLiteral("canGoBack %1").arg(on); }
    void setBackLink(const QString& address) override { log << "backLink " + address; }
    void closeCurrent() override { log << QStringLiteral("close"); }
    void clearWebView() override { log << QStringLiteral("clear"); }
    void openScreen(const ScreenArguments& args, bool re, bool canGoBack, const QJsonValue& params) override
    {
        log << QStringLiteral("open");
        opened.push_back(args);
        openedRecreate.push_back(re);
        openedCanGoBack.push_back(canGoBack);
        openedParams << params;
    }
};
