/*
 * Builds the demo exam library used by the tests and tools. Make turns each UTF-8 question into a
 * DemoQuestion with GBK text. DemoQuestions gathers twenty of them and puts a generated 24-bit
 * BMP, Base64-encoded as a data image, into the picture question. WriteExamLibrary appends each
 * question as a record in a new password-protected database. SeedDemoFolder writes that library
 * and then fills its settings file with the exam minutes and five count and total pairs.
 */
#include "demo_library.h"

#include "core/library_discovery.h"
#include "store/base64.h"
#include "store/built_in_password.h"
#include "store/commands.h"
#include "store/exam_library.h"
#include "store/exam_settings_file.h"
#include "store/gbk.h"
#include "store/ini_file.h"

namespace examdesk::demo {
namespace {

using store::gbk;

// Appends the low `size` bytes of `value`, least significant first; 54 with size 4 gives 0x36 0x00
// 0x00 0x00.
void PutLittleEndian(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Serial 1 gives the number "250101080000_100001". Key, content and analysis are converted to GBK
// here, so callers pass UTF-8.
DemoQuestion Make(int serial, int32_t type, int32_t keycount, const char* key, float value,
                  const char* content, const char* analysis = "") {
    DemoQuestion q;
    // Creation time and a six-digit serial, as the authoring program numbers.
    q.number = "250101080000_" + std::to_string(100000 + serial);
    q.type = type;
    q.keycount = keycount;
    q.key = gbk(key);
    q.value = value;
    q.content = gbk(content);
    // The title is the question's first line.
    q.title = q.content.substr(0, q.content.find("<br>"));
    q.analysis = gbk(analysis);
    return q;
}

}  // namespace

// Returns false when the library cannot be created or opened, or at the first record whose append
// or field write fails; the questions after it are not written. Once opened, the database is
// closed under the same alias on both paths.
bool WriteExamLibrary(const std::string& path, const std::string& password,
                      const std::vector<DemoQuestion>& questions) {
    namespace field = store::exam_field;
    if (!store::CreateExamLibrary(path, password)) return false;
    store::OpenDatabaseOptions options;
    options.alias = "demo_writer";
    options.password = password;
    if (!store::OpenDatabase(path, options)) return false;
    bool ok = true;
    for (const DemoQuestion& q : questions) {
        ok = store::AppendRecord() && store::WriteField(field::kNumber, q.number) &&
             store::WriteField(field::kType, q.type) &&
             store::WriteField(field::kKeyCount, q.keycount) &&
             store::WriteField(field::kKey, q.key) && store::WriteField(field::kValue, q.value) &&
             store::WriteField(field::kTitle, q.title) &&
             store::WriteField(field::kContent, q.content) &&
             store::WriteField(field::kOther1, q.analysis);
        if (!ok) break;
    }
    store::CloseDatabase("demo_writer");
    return ok;
}

std::string DemoPictureBmp() {
    constexpr int kWidth = 96, kHeight = 48;
    constexpr int kRowBytes = kWidth * 3;  // a multiple of 4: no row padding
    std::string bmp = "BM";
    // The 14-byte file header and the 40-byte info header make 54 bytes, so the pixels start at
    // offset 54 and the file holds 54 + 288 * 48 = 13878 bytes. The fields are one plane, 24 bits
    // per pixel, no compression and an empty palette.
    PutLittleEndian(bmp, 54 + kRowBytes * kHeight, 4);
    PutLittleEndian(bmp, 0, 4);
    PutLittleEndian(bmp, 54, 4);
    PutLittleEndian(bmp, 40, 4);
    PutLittleEndian(bmp, kWidth, 4);
    PutLittleEndian(bmp, kHeight, 4);
    PutLittleEndian(bmp, 1, 2);
    PutLittleEndian(bmp, 24, 2);
    PutLittleEndian(bmp, 0, 4);
    PutLittleEndian(bmp, kRowBytes * kHeight, 4);
    PutLittleEndian(bmp, 2835, 4);
    PutLittleEndian(bmp, 2835, 4);
    PutLittleEndian(bmp, 0, 4);
    PutLittleEndian(bmp, 0, 4);
    // Four squares of 16 pixels with 8 between, in the order the analysis
    // counts them: blue, green, orange, purple. A pixel is stored blue,
    // green, red.
    const unsigned char colours[4][3] = {{220, 40, 40}, {40, 180, 40}, {30, 120, 220}, {160, 40, 160}};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // For x = 30, (30 - 4) / 24 = 1 and 26 % 24 = 2 < 16, so the pixel is in square 1. For
            // x = 22, 18 % 24 = 18, which falls in the white gap. The x >= 4 test is needed
            // because for x below 4 the division truncates to square 0. Rows 16..31 leave 16 white
            // rows above and below, so the bottom-up row order does not move the squares.
            const int square = (x - 4) / 24;
            const bool inside = x >= 4 && (x - 4) % 24 < 16 && y >= 16 && y < 32 && square < 4;
            for (int c = 0; c < 3; ++c) {
                bmp.push_back(static_cast<char>(inside ? colours[square][c] : 255));
            }
        }
    }
    return bmp;
}

std::vector<DemoQuestion> DemoQuestions() {
    // The BMP is embedded in the page as an IMG data URI, so the question needs no picture file
    // beside the library.
    const std::string picture =
        "<IMG src=\"data:image/bmp;base64," + store::Base64EncodeData(DemoPictureBmp()) + "\">";
    std::vector<DemoQuestion> q;
    int n = 0;
    q.push_back(Make(++n, 1, 4, "B", 2, "中国的首都是哪座城市？<br>A. 上海　B. 北京　C. 广州　D. 西安",
                     "北京是中华人民共和国的首都。"));
    q.push_back(Make(++n, 1, 4, "A", 2, "水的化学式是：<br>A. H<sub>2</sub>O　B. CO<sub>2</sub>　C. O<sub>2</sub>　D. NaCl"));
    q.push_back(Make(++n, 1, 4, "C", 2,
                     "下图中共有几个彩色方块？<br>%PICTURE%<br>A. 2　B. 3　C. 4　D. 5",
                     "数一数：蓝、绿、橙、紫，共四个。"));
    q.push_back(Make(++n, 1, 4, "C", 2, "一年有几个季节？<br>A. 2　B. 3　C. 4　D. 5"));
    q.push_back(Make(++n, 1, 4, "D", 2, "下列哪个数是质数？<br>A. 4　B. 6　C. 9　D. 7",
                     "7 只能被 1 和它本身整除。"));
    q.push_back(Make(++n, 1, 3, "A", 2, "“春眠不觉晓”的下一句是：<br>A. 处处闻啼鸟　B. 夜来风雨声　C. 花落知多少"));
    q.push_back(Make(++n, 2, 5, "ACE", 4, "下列哪些是偶数？<br>A. 2　B. 3　C. 4　D. 5　E. 6"));
    q.push_back(Make(++n, 2, 4, "AC", 4, "下列属于哺乳动物的有：<br>A. 鲸　B. 鲨鱼　C. 蝙蝠　D. 企鹅",
                     "鲨鱼是鱼类，企鹅是鸟类。"));
    q.push_back(Make(++n, 2, 4, "ABD", 4, "以下哪些是中国的直辖市？<br>A. 北京　B. 上海　C. 杭州　D. 重庆"));
    q.push_back(Make(++n, 2, 4, "AC", 4, "下列单位中属于长度单位的是：<br>A. 米　B. 千克　C. 厘米　D. 秒"));
    q.push_back(Make(++n, 3, 2, "√", 3, "地球绕太阳公转一周大约需要一年。"));
    q.push_back(Make(++n, 3, 2, "×", 3, "0 是正数。", "0 既不是正数也不是负数。"));
    q.push_back(Make(++n, 3, 2, "√", 3, "三角形的内角和是 180 度。"));
    q.push_back(Make(++n, 3, 2, "×", 3, "声音在真空中传播得最快。", "声音不能在真空中传播。"));
    q.push_back(Make(++n, 5, 2, "火药\t指南针", 6,
                     "我国古代的四大发明是造纸术、印刷术、____和____。"));
    q.push_back(Make(++n, 5, 1, "100", 6, "1 米 = ____ 厘米。"));
    q.push_back(Make(++n, 5, 3, "2\ta\tb", 6,
                     "长为 a、宽为 b 的长方形，周长 C = ____ ×（____ + ____）。",
                     "周长等于长与宽之和的 2 倍。"));
    q.push_back(Make(++n, 5, 1, "100", 6, "在标准大气压下，水在 ____ ℃ 沸腾。"));
    q.push_back(Make(++n, 7, 1, "", 12, "请简述你对“节约用水”的理解，并举出两种做法。",
                     "要点：水资源有限；如随手关紧水龙头、一水多用。"));
    q.push_back(Make(++n, 7, 1, "", 12, "写出勾股定理的内容，并举一个例子。",
                     "直角三角形两条直角边的平方和等于斜边的平方，如 3、4、5。"));
    // The picture goes in after the conversion: its Base64 text is ASCII.
    const std::string marker = "%PICTURE%";
    // Only the first marker in each content is replaced; of these questions only the third has
    // one.
    for (DemoQuestion& question : q) {
        const size_t at = question.content.find(marker);
        if (at != std::string::npos) question.content.replace(at, marker.size(), picture);
    }
    return q;
}

// True when library discovery finds at least one library in `folder`.
bool FolderHasLibrary(const std::string& folder) { return !FolderLibraries(folder).empty(); }

// Writes the library, makes sure its settings file exists, then writes the settings. The first
// failure sets `error` and returns false, leaving what was already written in place.
bool SeedDemoFolder(const std::string& folder, std::string& error) {
    const std::string library = folder + "/" + kDemoLibraryName;
    if (!WriteExamLibrary(library, store::BuiltInPassword(), DemoQuestions())) {
        error = "the demo library could not be written (database error " +
                std::to_string(store::LastDatabaseError()) + ")";
        return false;
    }
    if (!store::EnsureExamSettingsFile(library)) {
        error = "the demo library's settings file could not be written";
        return false;
    }
    namespace keys = store::exam_settings;
    const std::string settings = store::ExamSettingsFileName(library);
    struct Setting {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each pair writes a count and a total under the same index of kCountKeys and kTotalKeys; the
    // values are plain ASCII digits, and "-1" is written as given.
    const Setting values[] = {
        {keys::kGeneralSection, keys::kExamMinutesKey, "30"},
        {keys::kCountSection, keys::kCountKeys[0], "6"},  {keys::kTotalSection, keys::kTotalKeys[0], "24"},
        {keys::kCountSection, keys::kCountKeys[1], "4"},  {keys::kTotalSection, keys::kTotalKeys[1], "16"},
        {keys::kCountSection, keys::kCountKeys[2], "4"},  {keys::kTotalSection, keys::kTotalKeys[2], "12"},
        {keys::kCountSection, keys::kCountKeys[3], "-1"}, {keys::kTotalSection, keys::kTotalKeys[3], "24"},
        {keys::kCountSection, keys::kCountKeys[4], "2"},  {keys::kTotalSection, keys::kTotalKeys[4], "24"},
    };
    // Section and key are converted to GBK, while the ASCII values are passed unchanged.
    for (const Setting& s : values) {
        if (!store::WriteIniString(settings, gbk(s.section), gbk(s.key), s.value)) {
            error = "the demo library's settings could not be written";
            return false;
        }
    }
    return true;
}

}  // namespace examdesk::demo
