#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTextBlock>
#include <QTextCharFormat>

#include <array>

#include "views/editor/code_tokenizer.h"

class QTextDocument;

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

// Colours a document line by line with the tokenisers, only the lines someone asks for: the
// editor's layout asks for each line just before it lays it out, so opening a long document
// colours the lines in view and not the rest. A line's block state is its end state once it is
// coloured and -1 before. An edit takes the colours of the lines it touched (they are coloured
// again when laid out again) and re-colours the coloured lines after it while the carried state
// (multi-line comments and templates) changes.
class CodeHighlighter final : public QObject
{
    Q_OBJECT
public:
    explicit CodeHighlighter(QObject *parent = nullptr);

    void setDocument(QTextDocument *document);
    CodeLanguage language() const { return m_language; }
    // Every line is coloured again, in the new language, when it is next laid out.
    void setLanguage(CodeLanguage language);

    // Colours the block unless it is coloured; in a language whose lines carry state, the
    // uncoloured lines before it first. Gives the first block it coloured (invalid when none):
    // its new formats are a pending change of the document from there to the block.
    QTextBlock colour(const QTextBlock &block);
    static bool coloured(const QTextBlock &block) { return block.userState() >= 0; }

private:
    void contentsChange(int from, int charsRemoved, int charsAdded);
    // Colours one block after a line that ended in `state`; gives the block's end state.
    int highlight(QTextBlock block, int state);

    QPointer<QTextDocument> m_document;
    CodeLanguage m_language = CodeLanguage::Plain;
    std::array<QTextCharFormat, 7> m_formats;
};
