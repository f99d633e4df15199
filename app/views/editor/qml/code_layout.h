#pragma once

#include <QRectF>
#include <QTextBlock>

class QTextDocument;

// Where the text of an editor document stands, for a document laid out by
// CodeDocumentLayout: every visual line is one row of a fixed height, so a block's top is
// its first line number times that height, which the document keeps in its block tree. A block
// is laid out the first time it is asked for; until then it counts as one row. Nothing here
// walks the document, so every answer costs the same on a short text and on a long one.
class CodeLayout
{
public:
    explicit CodeLayout(QTextDocument *document);

    // Takes the row height from the document's default font (after that font changed).
    void refreshMetrics();
    qreal lineHeight() const { return m_lineHeight; }
    // The width rows wrap at (the document layout's text width).
    void setWidth(qreal width) { m_width = width; }
    qreal margin() const;
    qreal documentHeight() const;

    // The block's rectangle (laid out first); its rows start at its top.
    QRectF blockRect(const QTextBlock &block) const;
    // The block whose rows cover y (the first or last block outside the text).
    QTextBlock blockAt(qreal y) const;
    // The document position nearest to a point.
    int positionAt(const QPointF &point) const;
    // The rectangle of the row part from position over length characters of one row (a cursor
    // when length is 0); empty for a position outside the document.
    QRectF rowRect(int position, int length = 0) const;
    // The document position where the row holding position ends.
    int rowEnd(int position) const;

private:
    void ensureLaidOut(const QTextBlock &block) const;

    QTextDocument *m_document;
    qreal m_lineHeight = 1;
    qreal m_width = 0;
};
