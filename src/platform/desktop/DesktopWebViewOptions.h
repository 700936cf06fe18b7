#pragma once

#include <QSize>
#include <QString>

struct DesktopWebViewOptions {
    QSize stageSize;    // stage pixels (the host made when no window is attached)
    double density = 1; // device pixels per CSS pixel: pages lay out as on the device
    QString storageDir; // the pages' cache and cookies; empty: kept in memory for the run
};
