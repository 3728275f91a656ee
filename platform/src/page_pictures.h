#pragma once
// Pictures embedded in a page the program writes into the view ("data:"
// addresses of tens or hundreds of kilobytes of base64) cost the page
// process dearly when they come inside the markup: the markup reaches the
// page as one script text, which the engine reads, copies and parses whole
// before it lays anything out, and the program converts it on the way. A
// paper with a dozen photographs took twice as long to show as one
// without them.
//
// So each such picture is written to a file of the program's temporary
// folder, and the markup the view gets names the file; the engine reads it
// beside the page, as it reads the pictures of a page file. Copies of the
// page (for a word processor) get data addresses back, so that a copy
// carries its pictures as the page file does.
//
// Only the source of an <img> tag whose quoted value is a base64 picture
// of kSmallestTakenOut characters or more is taken out: a small one (a
// formula, an icon) costs the page little, and a question of thousands of
// them would otherwise leave as many files. Anything else stays as written,
// and so does a picture whose file cannot be written. The markup is GBK, where none of the characters
// looked for ("<", quotes, "=", ">", white space) is ever the second byte
// of a Chinese character, and a tag's name and attribute names start after
// one of them.

#include <QByteArray>
#include <cstddef>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PagePictures {
public:
    static constexpr size_t kSmallestTakenOut = 2048;

    PagePictures() = default;
    PagePictures(const PagePictures&) = delete;
    PagePictures& operator=(const PagePictures&) = delete;
    // The files go with the pictures.
    ~PagePictures();

    // `gbk_html` with its embedded pictures replaced by the addresses of
    // files written for them. The pictures of the page before stay until
    // the next call (that page may be copied until this one is in); older
    // ones are removed.
    std::string TakeOut(std::string_view gbk_html);
    // `html` (markup copied from a page) with a data address of the picture
    // in place of every address of a file TakeOut wrote.
    QString PutBack(const QString& html) const;
    // The files of the pictures taken out last.
    std::vector<QString> files() const;

private:
    struct Picture {
        QString address;  // of the file, as the engine writes it
        QString type;     // as the data address gave it ("image/jpg")
        QByteArray bytes;
        std::string path;
    };
    static void Remove(std::vector<Picture>& pictures);

    std::vector<Picture> last_;
    std::vector<Picture> before_;
};

}  // namespace platform
