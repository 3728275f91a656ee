#pragma once
// The main of the benchmarks that run the exam client's windows: offscreen
// unless QT_QPA_PLATFORM says otherwise, the browser engine without its
// sandbox and graphics card, the designed fonts installed, and, as in the
// program, a temporary folder of its own, whose pages and pictures the
// pages may read.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <utility>

#include "platform/designed_fonts.h"
#include "store/process_temp_folder.h"

inline int RunWindowBenchmarks(int argc, char** argv) {
    for (const auto& [name, value] : {std::pair{"QT_QPA_PLATFORM", "offscreen"},
                                      std::pair{"QTWEBENGINE_DISABLE_SANDBOX", "1"},
                                      std::pair{"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox"}}) {
        if (!qEnvironmentVariableIsSet(name)) qputenv(name, QByteArray(value));
    }
    store::ProcessTempFolder temp_files("examdesk-bench");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    platform::InstallDesignedFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
