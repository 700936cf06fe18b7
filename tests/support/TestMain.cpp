#include <QApplication>

#include <gtest/gtest.h>

// Every test binary runs with a headless application, so images, fonts, text layout
// and the desktop shell's widgets work without a display.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
