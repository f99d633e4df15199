/*
 * Turns document positions into rectangles and points into positions, using a grid of equally high
 * rows below the document margin. A block's top comes from its first line number and the row
 * height; places inside a row come from the block's own QTextLayout. That layout has no lines
 * until the block is laid out, so the methods that read rows go through blockRect() first.
 */
#include "code_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

CodeLayout::CodeLayout(QTextDocument *document) : m_document(document) { refreshMetrics(); }

void CodeLayout::refreshMetrics()
{
    // The height of a row as CodeDocumentLayout makes it (leading included), from a sample line:
    // font metrics alone round differently.
    QTextLayout sample(QStringLiteral("0"), m_document->defaultFont());
    QTextOption option;
    sample.setTextOption(option);
    sample.beginLayout();
    QTextLine line = sample.createLine();
    line.setLeadingIncluded(true);
    // Wide enough for the single sample character; only the line's height is used.
    line.setLineWidth(1000);
    sample.endLayout();
    // At least 1, because blockAt() and positionAt() divide by it.
    m_lineHeight = std::max<qreal>(1, line.height());
}

qreal CodeLayout::margin() const { return m_document->documentMargin(); }

qreal CodeLayout::documentHeight() const { return 2 * margin() + m_document->lineCount() * m_lineHeight; }

void CodeLayout::ensureLaidOut(const QTextBlock &block) const
{
    // Called for its side effect of laying the block out; the rectangle it gives is dropped.
    if (block.isValid() && block.layout() && block.layout()->lineCount() == 0)
        m_document->documentLayout()->blockBoundingRect(block);
}

QRectF CodeLayout::blockRect(const QTextBlock &block) const
{
    if (!block.isValid())
        return {};
    // Must come before the line count is read. With margin 4 and row height 20, a block of two
    // rows whose first line number is 3 gets top 64 and height 40; a hidden block gets height 0.
    ensureLaidOut(block);
    const qreal top = margin() + block.firstLineNumber() * m_lineHeight;
    return {0, top, m_width, (block.isVisible() ? block.lineCount() : 0) * m_lineHeight};
}

QTextBlock CodeLayout::blockAt(qreal y) const
{
    const int row = int(std::floor((y - margin()) / m_lineHeight));
    if (row < 0)
        return m_document->firstBlock();
    const QTextBlock block = m_document->findBlockByLineNumber(row);
    return block.isValid() ? block : m_document->lastBlock();
}

int CodeLayout::positionAt(const QPointF &point) const
{
    const QTextBlock block = blockAt(point.y());
    if (!block.isValid())
        return 0;
    const QRectF rect = blockRect(block);
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return block.position();
    // Clamped, so a point above or below the block's rows takes its first or last row.
    const int row = std::clamp(int(std::floor((point.y() - rect.top()) / m_lineHeight)), 0, layout->lineCount() - 1);
    return block.position() + layout->lineAt(row).xToCursor(point.x());
}

QRectF CodeLayout::rowRect(int position, int length) const
{
    const QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        return {};
    const QRectF rect = blockRect(block);
    const QTextLayout *layout = block.layout();
    const int inBlock = position - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
    if (!line.isValid())
        return {};
    // The part stops at the end of its row, even when length reaches into the next one.
    const int end = std::min(inBlock + length, line.textStart() + line.textLength());
    const qreal x1 = line.cursorToX(inBlock);
    const qreal x2 = line.cursorToX(end);
    return {x1, rect.top() + line.lineNumber() * m_lineHeight, std::max<qreal>(0, x2 - x1), m_lineHeight};
}

int CodeLayout::rowEnd(int position) const
{
    const QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        return position;
    // Only lays the block out, so that the line lookup below finds its rows.
    blockRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    return line.isValid() ? block.position() + line.textStart() + line.textLength() : position;
}
