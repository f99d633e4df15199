#include "fixed_line_height.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

FixedLineHeight::FixedLineHeight(QObject *parent) : QObject(parent) {}

QTextDocument *FixedLineHeight::textDocument() const
{
    return m_quickDocument ? m_quickDocument->textDocument() : nullptr;
}

void FixedLineHeight::setDocument(QQuickTextDocument *document)
{
    if (document == m_quickDocument)
        return;
    disconnect(m_contentsConnection);
    disconnect(m_layoutConnection);
    m_quickDocument = document;
    if (QTextDocument *doc = textDocument()) {
        m_contentsConnection = connect(doc, &QTextDocument::contentsChanged, this, &FixedLineHeight::apply);
        // The editor sets its font on the document; the glyphs' place in the line follows it.
        m_layoutConnection = connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                                   &FixedLineHeight::updateGlyphOffset);
    }
    apply();
    emit documentChanged();
}

void FixedLineHeight::setLineHeight(qreal height)
{
    if (qFuzzyCompare(height, m_lineHeight))
        return;
    m_lineHeight = height;
    apply();
    emit lineHeightChanged();
}

void FixedLineHeight::apply()
{
    QTextDocument *doc = textDocument();
    if (!doc || m_applying)
        return;
    QList<QTextBlock> wrong;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (m_lineHeight > 0 ? format.lineHeightType() != QTextBlockFormat::FixedHeight
                                   || !qFuzzyCompare(format.lineHeight(), m_lineHeight)
                             : format.lineHeightType() != QTextBlockFormat::SingleHeight)
            wrong.append(block);
    }
    if (wrong.isEmpty()) {
        updateGlyphOffset();
        return;
    }
    // Formats reach the undo history like any edit. A replaced document starts with an empty
    // history; the user's first undo must not take the line height away, so a history that was
    // empty before is emptied again.
    const bool freshHistory = doc->availableUndoSteps() == 0 && doc->availableRedoSteps() == 0;
    m_applying = true;
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (const QTextBlock &block : std::as_const(wrong)) {
        cursor.setPosition(block.position());
        QTextBlockFormat format = block.blockFormat();
        if (m_lineHeight > 0)
            format.setLineHeight(m_lineHeight, QTextBlockFormat::FixedHeight);
        else
            format.setLineHeight(0, QTextBlockFormat::SingleHeight);
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
    m_applying = false;
    if (freshHistory)
        doc->clearUndoRedoStacks();
    updateGlyphOffset();
}

void FixedLineHeight::updateGlyphOffset()
{
    qreal offset = 0;
    if (QTextDocument *doc = textDocument(); doc && m_lineHeight > 0) {
        // A fixed line puts its baseline at 4/5 of its height; centred glyphs would have theirs
        // half the spare room plus the ascent down.
        const QFontMetricsF metrics(doc->defaultFont());
        const qreal natural = metrics.ascent() + metrics.descent();
        offset = (m_lineHeight - natural) / 2 + metrics.ascent() - m_lineHeight * 4 / 5;
    }
    if (qFuzzyCompare(offset + 1, m_glyphOffset + 1))
        return;
    m_glyphOffset = offset;
    emit glyphOffsetChanged();
}
