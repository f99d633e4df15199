#pragma once

#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <array>

#include "views/editor/code_tokenizer.h"

// The editor's colours: a light palette used for light and dark themes alike, so a document
// always reads the same.
namespace CodePalette {
inline const QColor kText{0x38, 0x3A, 0x42};
inline const QColor kBackground{0xFA, 0xFA, 0xFA};
inline const QColor kComment{0xA0, 0xA1, 0xA7};
inline const QColor kKeyword{0xA6, 0x26, 0xA4};
inline const QColor kString{0x50, 0xA1, 0x4F};
inline const QColor kNumber{0x98, 0x68, 0x01};
inline const QColor kLiteral{0x01, 0x84, 0xBB};
inline const QColor kSymbol{0x40, 0x78, 0xF2};
inline const QColor kName{0xE4, 0x56, 0x49};
QColor colorOf(TokenKind kind);
} // namespace CodePalette

// Colours a document line by line with the tokenisers; the block state carries multi-line
// comments and templates, so an edit re-colours only the lines whose state changes.
class CodeHighlighter final : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit CodeHighlighter(QObject *parent = nullptr);

    CodeLanguage language() const { return m_language; }
    // Takes effect on the next pass over the document (rehighlight() to re-colour at once).
    void setLanguage(CodeLanguage language) { m_language = language; }

protected:
    void highlightBlock(const QString &text) override;

private:
    CodeLanguage m_language = CodeLanguage::Plain;
    std::array<QTextCharFormat, 7> m_formats;
};
