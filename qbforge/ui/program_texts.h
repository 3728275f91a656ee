#pragma once
// The authoring program's own titles and version: the splash, the work
// window before a bank is opened, and the about box.

namespace qbforge {

inline constexpr const char* kProgramVersion = "1.0";
inline constexpr const char* kSplashTitle = "试题库编辑器 正在启动";
inline constexpr const char* kWorkWindowTitle = "试题库编辑器";
// Appended to the work window's title when it is created.
inline constexpr const char* kWorkWindowTitleSuffix = " V1.0";
inline constexpr const char* kAboutTitle = "关于试题库编辑器 V1.0";

// The named mutex of the single-instance test.
inline constexpr const char* kInstanceMutex = "usb854";

}  // namespace qbforge
