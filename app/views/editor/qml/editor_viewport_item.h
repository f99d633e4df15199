#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QTextBlock>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "editor_document_view_model.h"

// A painted strip that follows the visible part of an editor's document: it stands at the
// viewport (y = the scroll position) and paints only the blocks inside it, so its cost does not
// grow with the document. `textTop` is where the document's first line starts in the content.
// The blocks in view are laid out while the item is polished (on the GUI thread), so painting
// only reads them.
class EditorViewportItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(EditorDocumentViewModel *document READ document WRITE setDocument NOTIFY documentChanged FINAL)
    Q_PROPERTY(qreal viewportY READ viewportY WRITE setViewportY NOTIFY viewportChanged FINAL)
    Q_PROPERTY(qreal textTop READ textTop WRITE setTextTop NOTIFY viewportChanged FINAL)

public:
    explicit EditorViewportItem(QQuickItem *parent = nullptr);

    EditorDocumentViewModel *document() const { return m_document; }
    void setDocument(EditorDocumentViewModel *document);
    qreal viewportY() const { return m_viewportY; }
    void setViewportY(qreal y);
    qreal textTop() const { return m_textTop; }
    void setTextTop(qreal y);

signals:
    void documentChanged();
    void viewportChanged();

protected:
    // Calls fn for every block that meets the viewport, with its rectangle in item coordinates.
    void forVisibleBlocks(const std::function<void(const QTextBlock &, const QRectF &)> &fn) const;
    // The item rectangle of the row part from a document position (empty when outside).
    QRectF lineRect(int position, int length) const;
    // Document coordinates to item coordinates, vertically.
    qreal toItemY(qreal documentY) const { return documentY + m_textTop - m_viewportY; }
    // Repaints, after laying out what came into view.
    void refresh();
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    virtual void documentAttached() {}
    // Whether there is nothing to draw now: a strip already painted blank is then left alone.
    virtual bool paintsNothing() const { return false; }

private:
    QPointer<EditorDocumentViewModel> m_document;
    qreal m_viewportY = 0;
    qreal m_textTop = 0;
    bool m_polishing = false;
    bool m_blank = false;
};
