#include "code_highlighter.h"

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

CodeHighlighter::CodeHighlighter(QObject *parent) : QSyntaxHighlighter(parent)
{
    for (std::size_t i = 0; i < m_formats.size(); ++i) {
        const auto kind = static_cast<TokenKind>(i);
        m_formats[i].setForeground(CodePalette::colorOf(kind));
        if (kind == TokenKind::Comment)
            m_formats[i].setFontItalic(true);
    }
}

void CodeHighlighter::highlightBlock(const QString &text)
{
    int state = previousBlockState() < 0 ? CodeLineState::Normal : previousBlockState();
    for (const CodeToken &token : tokenizeLine(m_language, text, state))
        setFormat(token.start, token.length, m_formats[static_cast<std::size_t>(token.kind)]);
    setCurrentBlockState(state);
}
