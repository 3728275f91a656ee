// Pictures taken out of a page's markup into files: which ones go, what the
// markup becomes, what the files hold, and that copies get the pictures
// back as they were written.
#include "../src/page_pictures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/gbk_qt.h"
#include "store/gbk.h"
#include "store/process_temp_folder.h"
#include "support/qt_printers.h"

namespace platform {
namespace {

// A picture large enough to be taken out, and one too small for it.
const QString kBase64 = QString(PagePictures::kSmallestTakenOut, 'A');
const QString kRed = "data:image/png;base64," + kBase64;
const QString kIcon = "data:image/png;base64,iVBORw0KGgo=";

QString AddressOf(const QString& file) { return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded); }

// The markup with the address of the i-th file written as "@i".
QString Numbered(QString shown, const PagePictures& pictures) {
    const std::vector<QString> files = pictures.files();
    for (size_t i = 0; i < files.size(); ++i) shown.replace(AddressOf(files[i]), "@" + QString::number(i));
    return shown;
}

class PagePicturesTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    store::ProcessTempFolder temp_{"pictures-test", dir_.path().toStdString()};
};

TEST_F(PagePicturesTest, OnlyQuotedBase64PicturesOfImgTagsGo) {
    const struct {
        QString written;
        QString shown;
        // What a copy of the page holds, when not `written`: the picture's
        // data address as the engine reads it.
        QString copied = {};
    } cases[] = {
        {"<IMG src=\"" + kRed + "\">", "<IMG src=\"@0\">"},
        {"<p>图：</p><img alt=\"图一\" src=\"" + kRed + "\">", "<p>图：</p><img alt=\"图一\" src=\"@0\">"},
        {"<img alt='a > b' SRC = '" + kRed + "' width=3>", "<img alt='a > b' SRC = '@0' width=3>"},
        {"<img\nsrc=\"data:IMAGE/jpg;BASE64,AB\r\n" + kBase64 + "CD==\"/>", "<img\nsrc=\"@0\"/>",
         "<img\nsrc=\"data:IMAGE/jpg;base64,AB" + kBase64 + "CD\"/>"},
        {"<p>1</p><img src=\"" + kRed + "\"><img src=\"" + kRed + "\">", "<p>1</p><img src=\"@0\"><img src=\"@1\">"},
        // The first source is the picture's, as the engine reads it.
        {"<img src=\"a.png\" src=\"" + kRed + "\">", "<img src=\"a.png\" src=\"" + kRed + "\">"},
        // Stays as written: no picture tag, no quotes, no base64, a
        // reference the engine would read first, text.
        {"<a href=\"" + kRed + "\">x</a><imgx src=\"" + kRed + "\">",
         "<a href=\"" + kRed + "\">x</a><imgx src=\"" + kRed + "\">"},
        {"<img src=" + kRed + ">", "<img src=" + kRed + ">"},
        {"<img src=\"" + kIcon + "\">", "<img src=\"" + kIcon + "\">"},
        {"<img src=\"data:image/svg+xml,<svg/>\">", "<img src=\"data:image/svg+xml,<svg/>\">"},
        {"<img src=\"data:image/png;base64,iV&#66;O\">", "<img src=\"data:image/png;base64,iV&#66;O\">"},
        {"<p title='<img src=\"" + kRed + "\">'>src=\"" + kRed + "\" &lt;img</p>",
         "<p title='<img src=\"" + kRed + "\">'>src=\"" + kRed + "\" &lt;img</p>"},
        // Cut-off markup ends the search without a fault.
        {"<img src=\"" + kRed, "<img src=\"" + kRed},
        {"<img alt=\"x", "<img alt=\"x"},
        {"<img", "<img"},
    };
    for (const auto& c : cases) {
        PagePictures pictures;
        const std::string written = store::gbk(c.written.toStdString());
        const QString shown = FromGbk(pictures.TakeOut(written));
        EXPECT_EQ(Numbered(shown, pictures), c.shown) << c.written.toStdString();
        EXPECT_EQ(pictures.PutBack(shown), c.copied.isEmpty() ? c.written : c.copied);
    }
}

TEST_F(PagePicturesTest, EachPictureIsAFileOfTheProgramsUntilTheNextPage) {
    ASSERT_FALSE(temp_.path().empty());
    PagePictures pictures;
    // 2,400 bytes of text, which the page's base64 has on two lines.
    const QByteArray text = QByteArray("hello, ").repeated(2400 / 7 + 1).left(2400);
    const std::string base64 = text.toBase64().toStdString();
    pictures.TakeOut("<img src=\"data:image/PNG;base64," + base64.substr(0, 100) + "\n" + base64.substr(100) +
                     "\"><img src=\"data:image/svg+xml;base64," + kBase64.toStdString() +
                     "\"><img src=\"data:image/../x;base64," + kBase64.toStdString() + "\">");
    const std::vector<QString> files = pictures.files();
    ASSERT_EQ(files.size(), 2u) << "a type that is no name is no picture";
    for (const QString& file : files) {
        EXPECT_EQ(QFileInfo(file).absolutePath(), QString::fromStdString(temp_.path()));
    }
    EXPECT_TRUE(files[0].endsWith(".png"));
    EXPECT_TRUE(files[1].endsWith(".svg")) << "the engine knows a drawing by its name";
    QFile hello(files[0]);
    ASSERT_TRUE(hello.open(QIODevice::ReadOnly));
    EXPECT_EQ(hello.readAll(), text);

    // The page before may still be copied while the next one comes.
    pictures.TakeOut("<p>no pictures</p>");
    EXPECT_TRUE(pictures.files().empty());
    EXPECT_TRUE(QFileInfo::exists(files[0]));
    EXPECT_EQ(pictures.PutBack("<img src=\"" + AddressOf(files[0]) + "\">"),
              "<img src=\"data:image/PNG;base64," + QString::fromStdString(base64) + "\">");
    pictures.TakeOut("<p>no pictures either</p>");
    for (const QString& file : files) EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(pictures.PutBack("<img src=\"" + AddressOf(files[0]) + "\">"),
              "<img src=\"" + AddressOf(files[0]) + "\">");
}

}  // namespace
}  // namespace platform
