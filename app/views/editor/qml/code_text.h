#pragma once

#include <QPointer>

#include "code_view.h"
#include "editor_viewport_item.h"

// Paints the rows in view of a CodeView's document: the selection, the coloured text and the
// cursor. A keystroke repaints only this strip, however long the document.
class CodeText : public EditorViewportItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CodeView *view READ view WRITE setView NOTIFY viewChanged FINAL)

public:
    explicit CodeText(QQuickItem *parent = nullptr);

    CodeView *view() const { return m_view; }
    void setView(CodeView *view);

    void paint(QPainter *painter) override;

signals:
    void viewChanged();

private:
    QPointer<CodeView> m_view;
};
