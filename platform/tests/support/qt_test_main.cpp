// Entry point of every window test: one QApplication for the whole run.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/designed_fonts.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The windows are measured and pictured in the fonts the programs use.
    platform::InstallDesignedFonts();
    return RUN_ALL_TESTS();
}
