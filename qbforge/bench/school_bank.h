#pragma once
// A bank of a whole school's questions for the benchmarks, made by our own
// code: 100,000 questions of the five types (EXAM_BENCH_QUESTIONS sets
// another number), one in twenty carrying an embedded picture of 20 to
// 200 KB (a Base64 data URL, as the editor stores it), the others a few
// hundred to two thousand bytes of GBK text. One question in a hundred holds
// the Chinese search word and another one in a hundred the ASCII one (in a
// mixed case); one in fifty ends with a table, half of those after a picture.
//
// Building it takes a while, so it is made once and kept in the temporary
// folder; a bank is only ever taken from there when it was finished.

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/bank_template.h"
#include "core/question_bank.h"
#include "store/base64.h"
#include "store/gbk.h"

namespace qbforge::bench {

namespace fs = std::filesystem;

inline constexpr const char* kChineseWord = "光合作用";
inline constexpr const char* kAsciiWord = "chlorophyll";
// A word of every picture row (its data URL), and one of the tables.
inline constexpr const char* kPictureWord = "base64";
inline constexpr const char* kTableWord = "cellpadding";

inline int SchoolQuestions() {
    static const int count = [] {
        const char* text = std::getenv("EXAM_BENCH_QUESTIONS");
        const int asked = text != nullptr ? std::atoi(text) : 0;
        return asked > 0 ? asked : 100000;
    }();
    return count;
}

inline fs::path BenchFolder() {
    const char* base = std::getenv("EXAM_TEST_TMP");
    fs::path root = base != nullptr ? base : fs::temp_directory_path();
    fs::path folder = root / "bank_bench";
    fs::create_directories(folder);
    return folder;
}

namespace detail {

inline std::string TextContent(std::mt19937& random, size_t bytes) {
    static const std::string kSentences[] = {
        store::gbk("下列关于细胞结构的叙述，正确的是哪一项？"),
        store::gbk("请根据材料回答问题，并简要说明理由。"),
        store::gbk("已知函数在区间上单调递增，求参数的取值范围。"),
        "The quick brown fox jumps over the lazy dog. ",
        store::gbk("（１）写出反应的化学方程式；（２）计算生成物的质量。"),
    };
    std::string text = "<P>";
    while (text.size() < bytes) text += kSentences[random() % 5];
    return text + "</P>";
}

inline std::string Table() {
    return "<TABLE cellSpacing=0 cellPadding=2 border=1><TBODY><TR><TD>" + store::gbk("甲") +
           "</TD><TD>" + store::gbk("乙") + "</TD></TR></TBODY></TABLE>";
}

inline std::string Picture(std::mt19937& random) {
    std::uniform_int_distribution<size_t> size(20 * 1024, 200 * 1024);
    std::string bytes(size(random), '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return "<P><IMG src=\"data:image/jpg;base64," + store::Base64Encode(bytes) + "\"></P>";
}

inline void Build(const std::string& path) {
    fs::remove(path);
    WriteBankTemplate(path);
    QuestionBank bank;
    bank.Open(path);
    std::mt19937 random(20261214);
    std::uniform_int_distribution<size_t> text_size(300, 2000);
    const int types[] = {1, 2, 3, 5, 7};
    const std::string chinese = store::gbk(kChineseWord);
    const std::string ascii = "ChloroPhyll";
    for (int i = 0; i < SchoolQuestions(); ++i) {
        std::string content = TextContent(random, text_size(random));
        if (i % 20 == 7) content += Picture(random);
        if (i % 50 == 17) content += Table();
        if (i % 100 == 3) content.insert(content.size() / 2 / 2 * 2, chinese);
        if (i % 100 == 53) content += "<P>" + ascii + "</P>";
        char number[32];
        std::snprintf(number, sizeof number, "24%02d%02d%02d%04d_%06d", 1 + i % 12, 1 + i % 28,
                      i % 24, i % 10000, 100000 + i);
        bank.Execute(
            "INSERT INTO t_question (number, content, type, keycount, key, value, title, user, "
            "other1) VALUES (?, ?, ?, 4, 'A', 2, ?, 'guest', ?)",
            {std::string(number), Blob{content}, types[random() % 5],
             store::gbk("第" + std::to_string(i) + "题"), Blob{store::gbk("分析")}});
    }
    bank.Close();
}

}  // namespace detail

// The path of the school bank, built first when the temporary folder does
// not hold it yet.
inline std::string SchoolBank() {
    const std::string name = "school_bank_v2_" + std::to_string(SchoolQuestions());
    const fs::path path = BenchFolder() / (name + ".tk");
    if (!fs::exists(path)) {
        const fs::path part = BenchFolder() / (name + ".part");
        detail::Build(part.string());
        fs::rename(part, path);
    }
    return path.string();
}

// The school bank with a copy of every `every`-th row added after its last
// row, for duplicate removal (100,000 rows and every 19th: 5,263 copies; a
// number prime to 20 copies pictures too, one row in twenty having one).
// Made from the school bank once and kept beside it.
inline std::string SchoolBankWithCopies(int every) {
    const std::string name =
        "school_bank_v2_" + std::to_string(SchoolQuestions()) + "_copies_" + std::to_string(every);
    const fs::path path = BenchFolder() / (name + ".tk");
    if (!fs::exists(path)) {
        const fs::path part = BenchFolder() / (name + ".part");
        fs::copy_file(SchoolBank(), part, fs::copy_options::overwrite_existing);
        QuestionBank bank;
        bank.Open(part.string());
        bank.Execute("insert into t_question select * from t_question where rowid % ? = 0",
                     {int64_t{every}});
        bank.Close();
        fs::rename(part, path);
    }
    return path.string();
}

}  // namespace qbforge::bench
