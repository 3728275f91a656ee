// Text taken into a script by its literal comes out as it went in: read
// back as JSON (whose strings are a subset of the script's), every text of
// the table is the same, and no character of it can end the literal or the
// line early.
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <gtest/gtest.h>

#include "platform/script_text_literal.h"

namespace platform {
namespace {

TEST(ScriptTextLiteral, EveryTextReadsBackAsItWent) {
    const QString texts[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("\"quoted\" and \\back\\slashed\\"),
        QStringLiteral("</script><script>alert(1)</script>"),
        QStringLiteral("lines\r\nand\ttabs\n"),
        QString::fromUtf8("水的三态 😀 第 1 题"),
        QString(QChar(0x2028)) + QChar(0x2029) + QChar(0x0000) + QChar(0x001f) + QChar(0x007f),
        QString(QChar(0xd800)) + QStringLiteral("lone") + QChar(0xdc00),
        QStringLiteral("<IMG src=\"data:image/jpg;base64,") + QString(100000, QChar('A')) + QStringLiteral("\">"),
    };
    for (const QString& text : texts) {
        const QString literal = ScriptTextLiteral(text);
        for (QChar c : literal) {
            EXPECT_FALSE(c.unicode() < 0x20 || c == QChar(0x2028) || c == QChar(0x2029)) << int(c.unicode());
        }
        QJsonParseError error{};
        const QJsonDocument read = QJsonDocument::fromJson(("[" + literal + "]").toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        EXPECT_EQ(read.array().at(0).toString(), text) << text.left(40).toStdString();
    }
}

}  // namespace
}  // namespace platform
