/*
 * Turns a plan's description into its numbered benefit lines, using one pass of replacements, a
 * split and a filter.
 */
#include "cloud_goods_model.h"

#include <QRegularExpression>
#include <QString>

using namespace CloudRecord;

std::vector<std::string> parsedContentList(const std::optional<std::string> &content)
{
    if (!content || content->empty())
        return {};
    static const QRegularExpression br(QStringLiteral("<br\\s*/?>"));
    static const QRegularExpression circled(QStringLiteral("^[①②③④⑤⑥⑦⑧⑨]"));
    QString text = QString::fromStdString(*content);
    // Raw newlines must go before the tags become newlines, so that only tags split: "①A<br/>B<br
    // />②C" yields "①A" and "②C", since B has no circled digit.
    text.remove(QChar('\n'));
    text.replace(br, QStringLiteral("\n"));
    text.replace(QStringLiteral("&#x2714;"), QStringLiteral("✅"));
    std::vector<std::string> lines;
    for (const QString &piece : text.split(QChar('\n'))) {
        // Trimming comes first because the pattern is anchored to the start of the line.
        const QString line = piece.trimmed();
        if (!line.isEmpty() && circled.match(line).hasMatch())
            lines.push_back(line.toStdString());
    }
    return lines;
}
