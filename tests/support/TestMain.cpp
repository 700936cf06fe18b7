#include "platform/desktop/DesktopModules.h"

#include <QApplication>

#include <gtest/gtest.h>

// Every test binary runs with a headless application, so images, fonts, text layout,
// the desktop shell's widgets and its web view work without a display.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareDesktopProcess();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
