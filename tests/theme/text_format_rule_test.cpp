// Every text of the screens states how it is laid out. Qt's default (AutoText) takes a text that
// looks like markup as styled text, so a proxy name such as <img src="http://host/x.png"> would be
// drawn as an image fetched from that host; plain text is the rule, and markup is allowed only
// where the item builds it from escaped parts.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <string>

namespace {

// The text between a block's braces with its nested blocks, strings and comments blanked out, so
// only its own bindings remain.
QString ownBindings(const QString &source, qsizetype open, qsizetype &close)
{
    QString own;
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < source.size(); ++i) {
        const QChar c = source[i];
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < source.size() && source[i + 1] == QLatin1Char('/')) {
            i = source.indexOf(QLatin1Char('\n'), i);
            if (i < 0)
                break;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            if (--depth == 0) {
                close = i;
                return own;
            }
        } else if (depth == 1) {
            own += c;
        }
    }
    close = source.size();
    return own;
}

} // namespace

TEST(TextFormatRule, EveryTextOfTheScreensIsPlainUnlessItEscapesItsMarkup)
{
    // file name -> how many of its texts build markup from escaped parts
    const std::map<std::string, int> markup = {
        {"EmojiText.qml", 1},                 // escaped runs, emoji in their font
        {"ProxyCard.qml", 2},                 // the name through the same escaping
        {"CloudGoodsDetailsPage.qml", 1},     // the price, a number of our own
        {"DdnsMapChangedDebugDialog.qml", 1}, // the escaped report
        {"ListItem.qml", 1},                  // subtitleFormat: plain unless a row escapes its parts
    };
    const QRegularExpression opener(QStringLiteral("\\b(Text|TextEdit)\\s*\\{"));
    const QRegularExpression format(QStringLiteral("\\btextFormat\\s*:\\s*([^;\\n]+)"));
    int texts = 0;
    std::map<std::string, int> found;
    QDirIterator files(QStringLiteral(ORVANE_APP_SOURCE_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString source = QString::fromUtf8(file.readAll());
        for (auto match = opener.globalMatch(source); match.hasNext();) {
            const auto m = match.next();
            const qsizetype lineStart = source.lastIndexOf(QLatin1Char('\n'), m.capturedStart()) + 1;
            if (source.mid(lineStart, m.capturedStart() - lineStart).trimmed().startsWith(QLatin1String("//")))
                continue;
            qsizetype close = 0;
            const QString own = ownBindings(source, m.capturedEnd() - 1, close);
            const int line = int(source.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
            const std::string where = path.toStdString() + ":" + std::to_string(line);
            ++texts;
            const auto stated = format.match(own);
            // A text edit is plain unless told otherwise.
            if (m.captured(1) == QLatin1String("TextEdit") && !stated.hasMatch())
                continue;
            ASSERT_TRUE(stated.hasMatch()) << where << ": a text without textFormat";
            const QString value = stated.captured(1).trimmed();
            if (value != QLatin1String("Text.PlainText") && value != QLatin1String("TextEdit.PlainText"))
                ++found[QFileInfo(path).fileName().toStdString()];
            EXPECT_NE(value, QStringLiteral("Text.AutoText")) << where;
        }
    }
    EXPECT_GT(texts, 200) << "the screens' sources were found";
    EXPECT_EQ(found, markup) << "a text lays its content out as markup; escape every outside part of it first";
}
