#include "code_highlighter.h"

#include <QTextDocument>
#include <QTextLayout>

QColor CodePalette::colorOf(TokenKind kind)
{
    switch (kind) {
    case TokenKind::Comment:
        return kComment;
    case TokenKind::Keyword:
        return kKeyword;
    case TokenKind::String:
        return kString;
    case TokenKind::Number:
        return kNumber;
    case TokenKind::Literal:
        return kLiteral;
    case TokenKind::Symbol:
        return kSymbol;
    case TokenKind::Name:
        return kName;
    }
    return kText;
}

CodeHighlighter::CodeHighlighter(QObject *parent) : QObject(parent)
{
    for (std::size_t i = 0; i < m_formats.size(); ++i) {
        const auto kind = static_cast<TokenKind>(i);
        m_formats[i].setForeground(CodePalette::colorOf(kind));
        if (kind == TokenKind::Comment)
            m_formats[i].setFontItalic(true);
    }
}

void CodeHighlighter::setDocument(QTextDocument *document)
{
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (m_document)
        connect(m_document, &QTextDocument::contentsChange, this, &CodeHighlighter::contentsChange);
}

void CodeHighlighter::setLanguage(CodeLanguage language)
{
    if (language == m_language)
        return;
    m_language = language;
    if (!m_document || m_document->isEmpty())
        return;
    for (QTextBlock block = m_document->firstBlock(); block.isValid(); block = block.next())
        block.setUserState(-1);
    // Lays every line out again, which colours it.
    m_document->markContentsDirty(0, m_document->characterCount());
}

QTextBlock CodeHighlighter::colour(const QTextBlock &block)
{
    if (!block.isValid() || coloured(block))
        return {};
    QTextBlock first = block;
    if (carriesLineState(m_language)) {
        while (first.previous().isValid() && !coloured(first.previous()))
            first = first.previous();
    }
    for (QTextBlock b = first;; b = b.next()) {
        const QTextBlock before = b.previous();
        highlight(b, before.isValid() && coloured(before) ? before.userState() : CodeLineState::Normal);
        if (b == block)
            break;
    }
    return first;
}

int CodeHighlighter::highlight(QTextBlock block, int state)
{
    QList<QTextLayout::FormatRange> ranges;
    for (const CodeToken &token : tokenizeLine(m_language, block.text(), state))
        ranges.append({token.start, token.length, m_formats[static_cast<std::size_t>(token.kind)]});
    block.layout()->setFormats(ranges);
    block.setUserState(state);
    return state;
}

void CodeHighlighter::contentsChange(int from, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
    const QTextBlock first = m_document->findBlock(from);
    QTextBlock last = m_document->findBlock(from + charsAdded);
    if (!last.isValid())
        last = m_document->lastBlock();
    // The changed lines are coloured again when they are laid out again, which the change does.
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        block.setUserState(-1);
        if (block == last)
            break;
    }
    const QTextBlock next = last.next();
    if (!carriesLineState(m_language) || !next.isValid() || !coloured(next))
        return;
    // The coloured lines after the change started from a state it may have changed: the first is
    // coloured again whatever the changed lines hand on (which line's state a removed line break
    // leaves is the document's choice), then each following one while the state it hands on
    // differs from what it handed on before. The new formats widen the change, so the layout lays
    // those lines out again.
    colour(last);
    int state = last.userState();
    QTextBlock end = next;
    for (QTextBlock block = next; block.isValid() && coloured(block); block = block.next()) {
        const int before = block.userState();
        state = highlight(block, state);
        end = block;
        if (state == before)
            break;
    }
    m_document->markContentsDirty(next.position(), end.position() + end.length() - next.position());
}
