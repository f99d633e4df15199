#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QQuickItem>
#include <QTextCursor>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "editor_document_view_model.h"

// The editing surface of the code editor: an item as tall as the document that takes the
// keyboard, the mouse and the input method and keeps the cursor and the selection, editing the
// EditorDocumentViewModel's text through a QTextCursor (so undo and redo are the document's). It draws
// nothing itself: CodeText paints the rows in view with this item's cursor and selection.
// Its properties follow Qt Quick's TextEdit where they mean the same.
class CodeView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(EditorDocumentViewModel *document READ document WRITE setDocument NOTIFY documentChanged FINAL)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor selectionColor READ selectionColor WRITE setSelectionColor NOTIFY styleChanged FINAL)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly NOTIFY readOnlyChanged FINAL)
    Q_PROPERTY(bool activeFocusOnPress READ activeFocusOnPress WRITE setActiveFocusOnPress NOTIFY activeFocusOnPressChanged FINAL)
    // How far Page Up and Page Down move (the viewport's height).
    Q_PROPERTY(qreal pageHeight READ pageHeight WRITE setPageHeight NOTIFY pageHeightChanged FINAL)
    Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY cursorPositionChanged FINAL)
    Q_PROPERTY(QRectF cursorRectangle READ cursorRectangle NOTIFY cursorRectangleChanged FINAL)
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY selectionChanged FINAL)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged FINAL)
    Q_PROPERTY(int length READ length NOTIFY lengthChanged FINAL)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged FINAL)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged FINAL)

public:
    explicit CodeView(QQuickItem *parent = nullptr);

    EditorDocumentViewModel *document() const { return m_document; }
    void setDocument(EditorDocumentViewModel *document);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor selectionColor() const { return m_selectionColor; }
    void setSelectionColor(const QColor &color);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    bool activeFocusOnPress() const { return m_activeFocusOnPress; }
    void setActiveFocusOnPress(bool on);
    qreal pageHeight() const { return m_pageHeight; }
    void setPageHeight(qreal height);

    int cursorPosition() const { return m_cursor.position(); }
    void setCursorPosition(int position);
    QRectF cursorRectangle() const;
    int selectionStart() const { return m_cursor.selectionStart(); }
    int selectionEnd() const { return m_cursor.selectionEnd(); }
    QString selectedText() const;
    int length() const;
    bool canUndo() const;
    bool canRedo() const;
    // Whether the cursor is drawn now (focused, editable, in the visible half of its blink).
    bool cursorShown() const;
    // The text being composed by the input method, shown at the cursor.
    QString preedit() const { return m_preedit; }

    Q_INVOKABLE void select(int start, int end);
    Q_INVOKABLE QRectF positionToRectangle(int position) const;
    Q_INVOKABLE int positionAt(qreal x, qreal y) const;
    Q_INVOKABLE void copy();
    Q_INVOKABLE void cut();
    Q_INVOKABLE void paste();
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void documentChanged();
    void fontChanged();
    void styleChanged();
    void readOnlyChanged();
    void activeFocusOnPressChanged();
    void pageHeightChanged();
    void cursorPositionChanged();
    void cursorRectangleChanged();
    void selectionChanged();
    void lengthChanged();
    void canUndoChanged();
    void canRedoChanged();
    // The cursor, the selection, the preedit or the colours changed: what CodeText draws.
    void displayChanged();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    bool moveByKey(QKeyEvent *event);
    bool editByKey(QKeyEvent *event);
    bool commandByKey(QKeyEvent *event);
    void movePage(int direction, QTextCursor::MoveMode mode);
    void insert(const QString &text);
    void setPreedit(const QString &text);
    void restartBlink();
    void refreshHeight();
    // Emits what changed since the last call.
    void announce();

    QPointer<EditorDocumentViewModel> m_document;
    QTextCursor m_cursor;
    QFont m_font;
    QColor m_color{0x38, 0x3A, 0x42};
    QColor m_selectionColor{0x33, 0x99, 0xFF, 0x50};
    bool m_readOnly = false;
    bool m_activeFocusOnPress = true;
    qreal m_pageHeight = 0;
    QString m_preedit;
    QTimer m_blink;
    bool m_blinkOn = true;
    bool m_selecting = false;
    bool m_canUndo = false;
    bool m_canRedo = false;
    int m_lastPosition = 0;
    int m_lastAnchor = 0;
    int m_lastLength = 0;
    QRectF m_lastCursorRect;
};
