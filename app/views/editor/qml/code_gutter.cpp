/*
 * Draws right-aligned line numbers and triangular fold markers for the blocks in view, and finds
 * which line's marker lies at a given height. Painting, hit testing and the listing in
 * visibleLines() each walk the blocks through forVisibleBlocks() and test folds with
 * EditorRules::opensFold(), so they agree on where a line stands and whether it has a marker. The
 * number column's width follows the line count and the font; numbersWidthChanged goes out when
 * either of them or the document changes.
 */
#include "code_gutter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "views/editor/editor_rules.h"

CodeGutter::CodeGutter(QQuickItem *parent) : EditorViewportItem(parent)
{
    connect(this, &EditorViewportItem::documentChanged, this, &CodeGutter::numbersWidthChanged);
}

void CodeGutter::documentAttached()
{
    // The unique connection keeps a document that is attached again from signalling each change of
    // its line count twice.
    if (document())
        connect(document(), &EditorDocumentViewModel::lineCountChanged, this, &CodeGutter::numbersWidthChanged,
                Qt::UniqueConnection);
    emit numbersWidthChanged();
}

void CodeGutter::setFont(const QFont &font)
{
    m_font = font;
    emit styleChanged();
    emit numbersWidthChanged();
    update();
}

void CodeGutter::setNumberColor(const QColor &color)
{
    m_numberColor = color;
    emit styleChanged();
    update();
}

void CodeGutter::setMarkerColor(const QColor &color)
{
    m_markerColor = color;
    emit styleChanged();
    update();
}

qreal CodeGutter::numbersWidth() const
{
    const int lines = document() ? document()->lineCount() : 1;
    // At least two digits, so the text beside the gutter does not shift when a short document
    // grows from 9 to 10 lines. With 1200 lines the width is that of "9999" plus 16; without a
    // document one line is assumed.
    const int digits = std::max(2, int(QString::number(lines).size()));
    return QFontMetricsF(m_font).horizontalAdvance(QString(digits, QLatin1Char('9'))) + 16;
}

int CodeGutter::foldColumnWidth() const { return EditorRules::kFoldColumnWidth; }

QVariantList CodeGutter::visibleLines() const
{
    QVariantList lines;
    const CodeLanguage language = document() ? document()->language() : CodeLanguage::Plain;
    forVisibleBlocks([&](const QTextBlock &block, const QRectF &rect) {
        lines.append(QVariantMap{{QStringLiteral("line"), block.blockNumber() + 1},
                                 {QStringLiteral("top"), rect.top()},
                                 {QStringLiteral("height"), rect.height()},
                                 {QStringLiteral("fold"), EditorRules::opensFold(language, block)},
                                 {QStringLiteral("folded"), document()->folded(block.blockNumber() + 1)}});
    });
    return lines;
}

int CodeGutter::foldLineAt(qreal y) const
{
    // 0 can mean "no marker" because lines count from 1.
    int line = 0;
    const CodeLanguage language = document() ? document()->language() : CodeLanguage::Plain;
    forVisibleBlocks([&](const QTextBlock &block, const QRectF &rect) {
        if (y >= rect.top() && y < rect.bottom() && EditorRules::opensFold(language, block))
            line = block.blockNumber() + 1;
    });
    return line;
}

void CodeGutter::paint(QPainter *painter)
{
    painter->setFont(m_font);
    const qreal numbers = numbersWidth();
    const CodeLanguage language = document() ? document()->language() : CodeLanguage::Plain;
    painter->setRenderHint(QPainter::Antialiasing);
    forVisibleBlocks([&](const QTextBlock &block, const QRectF &rect) {
        // The number sits on the block's first line, whatever the wrapping below it.
        const qreal lineHeight = document()->layout().lineHeight();
        // Of the 16 added in numbersWidth(), 8 stay free to the right of the digits, which leaves
        // the other 8 on the left of the widest number.
        const QRectF numberRect(0, rect.top(), numbers - 8, lineHeight);
        painter->setPen(m_numberColor);
        painter->drawText(numberRect, Qt::AlignRight | Qt::AlignVCenter, QString::number(block.blockNumber() + 1));
        if (EditorRules::opensFold(language, block)) {
            // The marker is centred in the fold column, which starts where the number column ends.
            const qreal cx = numbers + EditorRules::kFoldColumnWidth / 2.0;
            const qreal cy = rect.top() + lineHeight / 2.0;
            // Down while open, right while folded.
            QPainterPath marker;
            if (document()->folded(block.blockNumber() + 1)) {
                marker.moveTo(cx - 2, cy - 4);
                marker.lineTo(cx - 2, cy + 4);
                marker.lineTo(cx + 3, cy);
            } else {
                marker.moveTo(cx - 4, cy - 2);
                marker.lineTo(cx + 4, cy - 2);
                marker.lineTo(cx, cy + 3);
            }
            marker.closeSubpath();
            painter->fillPath(marker, m_markerColor);
        }
    });
}
