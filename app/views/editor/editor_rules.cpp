/*
 * Stateless rules for saving, the selection menu, the find counter, folding and file import.
 * Folding works in two steps: foldEnd first asks opensFold whether the block opens a fold, then
 * walks the blocks after it to find the end. The block form of opensFold looks up the next
 * non-blank line for YAML and hands both lines to the text form; in the other languages the line
 * alone decides.
 */
#include "editor_rules.h"

#include <QStringDecoder>
#include <QTextBlock>

namespace {
int indentOf(QStringView line)
{
    // A tab counts as one column, just like a space.
    int n = 0;
    while (n < line.size() && (line[n] == u' ' || line[n] == u'\t'))
        ++n;
    return n;
}
bool blank(QStringView line) { return indentOf(line) == line.size(); }
} // namespace

bool EditorRules::saveEnabled(const QString &initialTitle, const QString &initialText, const QString &title,
                              const QString &text)
{
    return title != initialTitle || text != initialText;
}

QStringList EditorRules::selectionMenuEntries(bool hasSelection, bool allSelected, bool readOnly)
{
    QStringList entries;
    if (hasSelection)
        entries << QStringLiteral("copy");
    if (!readOnly)
        entries << QStringLiteral("paste");
    if (hasSelection && !readOnly)
        entries << QStringLiteral("cut");
    if (hasSelection && !allSelected)
        entries << QStringLiteral("selectAll");
    return entries;
}

QString EditorRules::findCounter(int currentIndex, int matchCount)
{
    if (matchCount <= 0 || currentIndex < 0)
        return {};
    // The index is zero-based: 2 of 12 shows as "3/12".
    return QStringLiteral("%1/%2").arg(currentIndex + 1).arg(matchCount);
}

bool EditorRules::opensFold(CodeLanguage language, QStringView line, QStringView nextNonBlankLine)
{
    switch (language) {
    case CodeLanguage::Yaml: {
        if (blank(line) || line.trimmed().startsWith(u'#'))
            return false;
        return !nextNonBlankLine.isEmpty() && indentOf(nextNonBlankLine) > indentOf(line);
    }
    case CodeLanguage::Json:
    case CodeLanguage::JavaScript: {
        const QStringView t = line.trimmed();
        return !t.isEmpty() && (t.endsWith(u'{') || t.endsWith(u'[') || t.endsWith(u'('));
    }
    case CodeLanguage::Plain:
        break;
    }
    return false;
}

bool EditorRules::opensFold(CodeLanguage language, const QTextBlock &block)
{
    if (language != CodeLanguage::Yaml)
        return opensFold(language, block.text(), {});
    // A few lines of look-ahead are enough: blank runs longer than that end the block anyway.
    QTextBlock next = block.next();
    for (int i = 0; i < 16 && next.isValid(); ++i, next = next.next()) {
        const QString text = next.text();
        if (!blank(text))
            return opensFold(language, block.text(), text);
    }
    return false;
}

int EditorRules::foldEnd(CodeLanguage language, const QTextBlock &block)
{
    if (!opensFold(language, block))
        return -1;
    int end = -1;
    if (language == CodeLanguage::Yaml) {
        const int indent = indentOf(block.text());
        for (QTextBlock next = block.next(); next.isValid(); next = next.next()) {
            const QString text = next.text();
            if (blank(text))
                continue;
            if (indentOf(text) <= indent)
                break;
            // Moves only on non-blank lines, so blank lines after the block stay visible. With the
            // opening line at 3, deeper lines at 4 and 6 and blanks at 5 and 7, the result is 6.
            end = next.blockNumber();
        }
        return end;
    }
    // Brackets counted from the opening one at the end of the line; those in strings and
    // comments count too, which a rare document folds a line short or long for.
    int depth = 0;
    for (QTextBlock next = block; next.isValid(); next = next.next()) {
        // Only the last character of the opening line is counted, so depth starts at 1 for the
        // bracket that opens the fold. If it closes in block 5 after opening in block 2, the fold
        // ends at 4; closing in block 3 leaves nothing to hide and gives -1.
        const QString text = next == block ? block.text().trimmed().right(1) : next.text();
        for (const QChar c : text) {
            if (c == u'{' || c == u'[' || c == u'(')
                ++depth;
            else if ((c == u'}' || c == u']' || c == u')') && --depth == 0)
                return next.blockNumber() - 1 > block.blockNumber() ? next.blockNumber() - 1 : -1;
        }
    }
    return -1;
}

std::optional<QString> EditorRules::decodeStrictUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error instead of keeping it
    // for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The QString type matters: the decoder returns a lazy object, and this conversion does the
    // decoding that hasError() reports on.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
