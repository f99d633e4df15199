#pragma once

#include <QAbstractTextDocumentLayout>
#include <QPointer>

#include "code_highlighter.h"

// The editor document's layout: a block is laid out (its rows made at the text width) only when
// someone asks for its rectangle, and its row count goes into the document's block tree, so row
// numbers and the total row count cost a tree look-up. An edit inside one block lays out that
// block alone; a wider change only forgets the layouts it touched. Painting and hit testing are
// CodeText's and CodeLayout's, on a grid of equal rows. A block is coloured just before it is laid
// out, so the colours cost what the layouts cost: the lines seen.
class CodeDocumentLayout final : public QAbstractTextDocumentLayout
{
    Q_OBJECT
public:
    explicit CodeDocumentLayout(QTextDocument *document);

    void setHighlighter(CodeHighlighter *highlighter) { m_highlighter = highlighter; }
    qreal textWidth() const { return m_width; }
    // Forgets every block's rows (they are made again at the new width when asked for).
    void setTextWidth(qreal width);

    void draw(QPainter *, const PaintContext &) override {}
    int hitTest(const QPointF &, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    // The width, and the height in rows.
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void layoutBlock(QTextBlock block);
    void colour(const QTextBlock &block);
    void forget(QTextBlock from, const QTextBlock &to);

    QPointer<CodeHighlighter> m_highlighter;
    qreal m_width = 0;
    int m_blockCount = 1;
    // Set while the document reports the colours just given to blocks about to be laid out.
    bool m_colouring = false;
};
