#pragma once
// Sample exam libraries made by our own code: the demo folder that
// scripts/run opens, and the fixtures of the window tests. A library is
// written the way the authoring program exports one: an appended record per
// question and the eight fields it fills.

#include <cstdint>
#include <string>
#include <vector>

namespace examdesk::demo {

struct DemoQuestion {
    std::string number;    // 19 characters
    int32_t type = 1;      // 1, 2, 3, 5 or 7
    int32_t keycount = 4;  // options, or blanks
    std::string key;       // GBK, as stored
    float value = 1;
    std::string title;     // GBK
    std::string content;   // GBK HTML
    std::string analysis;  // GBK
};

// Creates the library (replacing files of that name) protected with
// `password` and appends the questions. False on any failure; no database
// stays open.
bool WriteExamLibrary(const std::string& path, const std::string& password,
                      const std::vector<DemoQuestion>& questions);

// Twenty questions of all five types: six single choice (one with a
// picture), four multiple choice, four true/false, four fill-in (one with
// three blanks) and two subjective.
std::vector<DemoQuestion> DemoQuestions();

// A small picture (a 24-bit BMP of four coloured squares: blue, green,
// orange and purple from left to right) for question content.
std::string DemoPictureBmp();

inline constexpr const char* kDemoLibraryName = "示例考试库.edb";

// Writes the demo library into `folder` with the built-in password, and its
// settings file: 30 minutes; 6 single choice (24 points), 4 multiple choice
// (16), 4 true/false (12), fill-in drawn up to 24 points, 2 subjective (24).
// False, with `error` saying why, when something could not be written.
bool SeedDemoFolder(const std::string& folder, std::string& error);

// Whether the folder holds an exam library already (any ".edb" in any
// letter case).
bool FolderHasLibrary(const std::string& folder);

}  // namespace examdesk::demo
