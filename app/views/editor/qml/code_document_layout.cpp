/*
 * Answers requests for block rectangles from rows made on first demand. blockBoundingRect sends a
 * block without rows to layoutBlock, which has it coloured, breaks it into rows and stores their
 * number in the document. Width changes and edits across blocks go through forget, which drops the
 * rows until the next request.
 */
#include "code_document_layout.h"

#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

CodeDocumentLayout::CodeDocumentLayout(QTextDocument *document) : QAbstractTextDocumentLayout(document) {}

void CodeDocumentLayout::setTextWidth(qreal width)
{
    m_width = width;
    forget(document()->firstBlock(), document()->lastBlock());
    emit documentSizeChanged(documentSize());
    emit update();
}

QSizeF CodeDocumentLayout::documentSize() const { return {m_width, qreal(document()->lineCount())}; }

QRectF CodeDocumentLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid())
        return {};
    // No lines means the block was never laid out or was forgotten. The const_cast lets this const
    // override fill in the rows.
    if (block.layout()->lineCount() == 0)
        const_cast<CodeDocumentLayout *>(this)->layoutBlock(block);
    const QRectF rows = block.layout()->boundingRect();
    return {0, 0, m_width, block.isVisible() ? rows.bottom() : 0};
}

void CodeDocumentLayout::colour(const QTextBlock &block)
{
    if (!m_highlighter)
        return;
    const QTextBlock first = m_highlighter->colour(block);
    if (!first.isValid())
        return;
    // New formats leave the document a pending change over the lines coloured, which would come
    // back widening the next edit's: it is taken now and dropped, as the block is laid out below
    // and the lines before it were not laid out (a line is coloured before its first layout).
    const QScopedValueRollback colouring(m_colouring, true);
    document()->markContentsDirty(first.position(), block.position() + block.length() - first.position());
}

void CodeDocumentLayout::layoutBlock(QTextBlock block)
{
    colour(block);
    QTextDocument *doc = document();
    const qreal margin = doc->documentMargin();
    // A width that leaves no room between the margins, such as the initial 0, counts as unlimited
    // instead of breaking at a negative width. Width 100 with margin 4 leaves 92.
    const qreal available = m_width > 2 * margin ? m_width - 2 * margin : qreal(INT_MAX);
    QTextLayout *layout = block.layout();
    layout->setTextOption(doc->defaultTextOption());
    layout->beginLayout();
    qreal height = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(available);
        line.setPosition(QPointF(margin, height));
        height += line.height();
    }
    layout->endLayout();
    // Read before setLineCount, which changes the document's total.
    const int before = doc->lineCount();
    block.setLineCount(block.isVisible() ? layout->lineCount() : 0);
    if (doc->lineCount() != before)
        emit documentSizeChanged(documentSize());
}

void CodeDocumentLayout::forget(QTextBlock from, const QTextBlock &to)
{
    for (; from.isValid(); from = from.next()) {
        from.clearLayout();
        // One row is an estimate; layoutBlock later stores the real number and reports a new size
        // if the total moved.
        from.setLineCount(from.isVisible() ? 1 : 0);
        if (from == to)
            break;
    }
}

void CodeDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    if (m_colouring)
        return;
    QTextDocument *doc = document();
    const QTextBlock first = doc->findBlock(from);
    // Removed characters are counted too, so the position may lie past the end; the invalid block
    // is then replaced by the last one below.
    const QTextBlock last = doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
    const int blocks = doc->blockCount();
    // Joining two lines can also leave first equal to last; the changed block count sends that
    // case to forget.
    if (first == last && blocks == m_blockCount && first.isValid()) {
        // Typing inside a line: that block's rows only.
        layoutBlock(first);
        emit updateBlock(first);
        emit update();
        return;
    }
    forget(first, last.isValid() ? last : doc->lastBlock());
    m_blockCount = blocks;
    emit documentSizeChanged(documentSize());
    emit update();
}
