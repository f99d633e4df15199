#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

// Lays out every line of an editable text at one fixed height (a text style's line height), as
// Text items do with `lineHeightMode: Text.FixedHeight`: TextEdit has no line height of its own
// and lays its lines out at the font's natural height (about 19 px for a 16 px font against the
// style's 24). The height goes into each paragraph's format; paragraphs typed later inherit it,
// so it is set again only after the document was replaced (a new `text`).
class FixedLineHeight : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged FINAL)
    Q_PROPERTY(qreal lineHeight READ lineHeight WRITE setLineHeight NOTIFY lineHeightChanged FINAL)
    // How far to move the text down so that its glyphs sit in the middle of their line (the
    // document places the baseline at four fifths of a fixed line, lower than the middle).
    Q_PROPERTY(qreal glyphOffset READ glyphOffset NOTIFY glyphOffsetChanged FINAL)

public:
    explicit FixedLineHeight(QObject *parent = nullptr);

    QQuickTextDocument *document() const { return m_quickDocument; }
    void setDocument(QQuickTextDocument *document);
    qreal lineHeight() const { return m_lineHeight; }
    void setLineHeight(qreal height);
    qreal glyphOffset() const { return m_glyphOffset; }

signals:
    void documentChanged();
    void lineHeightChanged();
    void glyphOffsetChanged();

private:
    QTextDocument *textDocument() const;
    void apply();
    void updateGlyphOffset();

    QPointer<QQuickTextDocument> m_quickDocument;
    QMetaObject::Connection m_contentsConnection;
    QMetaObject::Connection m_layoutConnection;
    qreal m_lineHeight = 0;
    qreal m_glyphOffset = 0;
    bool m_applying = false;
};
