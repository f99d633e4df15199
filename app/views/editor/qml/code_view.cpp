/*
 * Holds the cursor, selection and input handling of a text editor item, and leaves drawing to
 * whoever listens to displayChanged. Keys, mouse and input method events change one QTextCursor,
 * m_cursor, or the document through it; announce() then compares the result with the last reported
 * values and emits the matching signals. Code that moves m_cursor must therefore end in
 * announce(), or properties and painting fall behind. Positions and rectangles come from the
 * document's CodeLayout, and the implicit height follows that layout's document height.
 */
#include "code_view.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <iterator>

namespace {

struct KeyMove
{
    QKeySequence::StandardKey key;
    QTextCursor::MoveOperation operation;
    QTextCursor::MoveMode mode;
};

// Wrapped rows are lines of their own: Up, Down, Home and End move by the rows CodeDocumentLayout
// made, which QTextCursor reads from the block's layout (laying it out when needed).
constexpr KeyMove kMoves[] = {
    {QKeySequence::MoveToNextChar, QTextCursor::Right, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousChar, QTextCursor::Left, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToNextWord, QTextCursor::WordRight, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousWord, QTextCursor::WordLeft, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToNextLine, QTextCursor::Down, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousLine, QTextCursor::Up, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToStartOfLine, QTextCursor::StartOfLine, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfLine, QTextCursor::EndOfLine, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToStartOfBlock, QTextCursor::StartOfBlock, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfBlock, QTextCursor::EndOfBlock, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToStartOfDocument, QTextCursor::Start, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfDocument, QTextCursor::End, QTextCursor::MoveAnchor},
    {QKeySequence::SelectNextChar, QTextCursor::Right, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousChar, QTextCursor::Left, QTextCursor::KeepAnchor},
    {QKeySequence::SelectNextWord, QTextCursor::WordRight, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousWord, QTextCursor::WordLeft, QTextCursor::KeepAnchor},
    {QKeySequence::SelectNextLine, QTextCursor::Down, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousLine, QTextCursor::Up, QTextCursor::KeepAnchor},
    {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine, QTextCursor::KeepAnchor},
    {QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock, QTextCursor::KeepAnchor},
    {QKeySequence::SelectStartOfDocument, QTextCursor::Start, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfDocument, QTextCursor::End, QTextCursor::KeepAnchor},
};

// A page move has no QTextCursor operation, so it carries a direction that movePage() multiplies
// by the page height: 1 is down, -1 is up.
struct PageMove
{
    QKeySequence::StandardKey key;
    int direction;
    QTextCursor::MoveMode mode;
};

constexpr PageMove kPageMoves[] = {
    {QKeySequence::MoveToNextPage, 1, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousPage, -1, QTextCursor::MoveAnchor},
    {QKeySequence::SelectNextPage, 1, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousPage, -1, QTextCursor::KeepAnchor},
};

// Keys that change the text; refused when read-only.
constexpr QKeySequence::StandardKey kEditKeys[] = {
    QKeySequence::Backspace, QKeySequence::Delete, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
    QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator, QKeySequence::Cut,
    QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
};

// Keys that work in a read-only view too, because they leave the text alone.
constexpr QKeySequence::StandardKey kReadKeys[] = {QKeySequence::Copy, QKeySequence::SelectAll};

// True when the key would enter text. Control characters, such as those Escape or Ctrl with a
// letter produce, are not printable and so fail; Tab is let in by name because it is not printable
// either. Only the first character is looked at.
bool typesText(const QKeyEvent *event)
{
    const QString text = event->text();
    return !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == QLatin1Char('\t'));
}

template<typename Table>
bool matchesAny(const QKeyEvent *event, const Table &table)
{
    return std::any_of(std::begin(table), std::end(table), [&](QKeySequence::StandardKey key) { return event->matches(key); });
}

QString plain(QString text)
{
    // A selection across blocks carries paragraph separators; the clipboard and callers want
    // line ends.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

CodeView::CodeView(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemAcceptsInputMethod);
    setAcceptedMouseButtons(Qt::LeftButton);
    setActiveFocusOnTab(true);
#if QT_CONFIG(cursor)
    setCursor(Qt::IBeamCursor);
#endif
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers one on and one off phase, so 1000 ms toggles the cursor every 500 ms.
    // A time of 0 or less means no blinking: the interval stays 0, and restartBlink() never starts
    // the timer.
    m_blink.setInterval(flash > 0 ? flash / 2 : 0);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        emit displayChanged();
    });
}

void CodeView::setDocument(EditorDocumentViewModel *document)
{
    if (m_document == document)
        return;
    if (m_document)
        m_document->detach(this);
    m_document = document;
    m_cursor = m_document ? QTextCursor(m_document->document()) : QTextCursor();
    if (m_document) {
        QTextDocument *doc = m_document->document();
        // Font and width are handed over before the connections below are made; the
        // refreshHeight() and announce() at the end of this method pick up their effect.
        m_document->setFont(m_font);
        // An item that has no size yet has width 0; geometryChange() passes the real width on
        // later.
        if (width() > 0)
            m_document->setTextWidth(width());
        connect(doc, &QTextDocument::contentsChanged, this, &CodeView::announce);
        connect(doc, &QTextDocument::undoAvailable, this, [this](bool on) {
            // The exchange stores the new state and gives the old one, so a repeated signal with
            // the same value is not passed on.
            if (std::exchange(m_canUndo, on) != on)
                emit canUndoChanged();
        });
        connect(doc, &QTextDocument::redoAvailable, this, [this](bool on) {
            if (std::exchange(m_canRedo, on) != on)
                emit canRedoChanged();
        });
        connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, &CodeView::refreshHeight);
        // A cursor at the insertion point travels to the end of an inserted text.
        connect(m_document, &EditorDocumentViewModel::loaded, this, [this] { setCursorPosition(0); });
        connect(m_document, &EditorDocumentViewModel::layoutChanged, this, [this] {
            refreshHeight();
            announce();
        });
    }
    // The stored flags start from the new document's state, so that the handlers above compare
    // against it and not against the previous document's.
    m_canUndo = canUndo();
    m_canRedo = canRedo();
    refreshHeight();
    announce();
    emit canUndoChanged();
    emit canRedoChanged();
    emit documentChanged();
}

void CodeView::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    if (m_document)
        m_document->setFont(font);
    emit fontChanged();
}

void CodeView::setColor(const QColor &color)
{
    m_color = color;
    emit styleChanged();
    emit displayChanged();
}

void CodeView::setSelectionColor(const QColor &color)
{
    m_selectionColor = color;
    emit styleChanged();
    emit displayChanged();
}

void CodeView::setReadOnly(bool on)
{
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    // The input method must not offer composition in a view that refuses text. restartBlink() then
    // stops or starts the cursor for the new mode.
    setFlag(ItemAcceptsInputMethod, !on);
    restartBlink();
    emit readOnlyChanged();
}

void CodeView::setActiveFocusOnPress(bool on)
{
    if (on == m_activeFocusOnPress)
        return;
    m_activeFocusOnPress = on;
    emit activeFocusOnPressChanged();
}

void CodeView::setPageHeight(qreal height)
{
    if (qFuzzyCompare(height, m_pageHeight))
        return;
    m_pageHeight = height;
    emit pageHeightChanged();
}

void CodeView::setCursorPosition(int position)
{
    if (!m_document)
        return;
    // Out-of-range positions are moved to the nearest end. Setting the position without KeepAnchor
    // also drops the selection.
    m_cursor.setPosition(std::clamp(position, 0, length()));
    restartBlink();
    announce();
}

QRectF CodeView::cursorRectangle() const { return positionToRectangle(cursorPosition()); }

QString CodeView::selectedText() const { return plain(m_cursor.selectedText()); }

// QTextDocument counts a final block separator that is not part of the text: an empty document has
// 1 character and gives 0, "abc" has 4 and gives 3. This is also the last valid cursor position,
// which the clamps in this class rely on.
int CodeView::length() const { return m_document ? m_document->document()->characterCount() - 1 : 0; }

// Asks the document each time; m_canUndo only serves to notice a change.
bool CodeView::canUndo() const { return m_document && m_document->document()->isUndoAvailable(); }

bool CodeView::canRedo() const { return m_document && m_document->document()->isRedoAvailable(); }

bool CodeView::cursorShown() const { return m_blinkOn && hasActiveFocus() && !m_readOnly; }

void CodeView::select(int start, int end)
{
    if (!m_document)
        return;
    // start becomes the anchor and end the cursor, so a start greater than end selects backwards
    // and leaves the cursor at the front.
    m_cursor.setPosition(std::clamp(start, 0, length()));
    m_cursor.setPosition(std::clamp(end, 0, length()), QTextCursor::KeepAnchor);
    announce();
}

QRectF CodeView::positionToRectangle(int position) const
{
    if (!m_document)
        return {};
    const QRectF rect = m_document->layout().rowRect(std::clamp(position, 0, length()));
    // rowRect() gives a width of 0 for a bare position; the cursor rectangle gets a width of 1
    // instead.
    return {rect.x(), rect.y(), 1, rect.height()};
}

int CodeView::positionAt(qreal x, qreal y) const
{
    return m_document ? m_document->layout().positionAt(QPointF(x, y)) : 0;
}

void CodeView::copy()
{
    // Without a selection the clipboard keeps what it holds.
    if (m_cursor.hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void CodeView::cut()
{
    if (m_readOnly || !m_cursor.hasSelection())
        return;
    // The copy has to come first, since removing the text also ends the selection.
    copy();
    m_cursor.removeSelectedText();
    announce();
}

void CodeView::paste()
{
    if (m_readOnly)
        return;
    QString text = QGuiApplication::clipboard()->text();
    // Windows line ends become single ones, so that no carriage returns end up in the document.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!text.isEmpty())
        insert(text);
}

void CodeView::selectAll()
{
    m_cursor.select(QTextCursor::Document);
    announce();
}

void CodeView::undo()
{
    if (m_readOnly || !m_document)
        return;
    // Passing the cursor lets the document place it where the undone change was, so the user sees
    // what changed.
    m_document->document()->undo(&m_cursor);
    announce();
}

void CodeView::redo()
{
    if (m_readOnly || !m_document)
        return;
    m_document->document()->redo(&m_cursor);
    announce();
}

void CodeView::insert(const QString &text)
{
    // insertText() replaces a selection if there is one. The read-only state is not looked at
    // here; paste() tests it before it calls.
    m_cursor.insertText(text);
    restartBlink();
    announce();
}

// Gives true once a key is found in the tables, even if the cursor could not move, such as Right
// at the end of the document; keyPressEvent() then accepts the key and it does not travel on to a
// parent item.
bool CodeView::moveByKey(QKeyEvent *event)
{
    for (const KeyMove &move : kMoves) {
        if (!event->matches(move.key))
            continue;
        // An arrow without Shift leaves a selection at its own edge.
        if (move.mode == QTextCursor::MoveAnchor && m_cursor.hasSelection() &&
            (move.operation == QTextCursor::Left || move.operation == QTextCursor::Right)) {
            // With 3 to 8 selected, Left goes to 3 and Right to 8, without a further step.
            m_cursor.setPosition(move.operation == QTextCursor::Left ? m_cursor.selectionStart() : m_cursor.selectionEnd());
            return true;
        }
        m_cursor.movePosition(move.operation, move.mode);
        return true;
    }
    for (const PageMove &move : kPageMoves) {
        if (event->matches(move.key)) {
            movePage(move.direction, move.mode);
            return true;
        }
    }
    return false;
}

void CodeView::movePage(int direction, QTextCursor::MoveMode mode)
{
    const CodeLayout &layout = m_document->layout();
    // Until a page height is set, a page counts as 20 rows.
    const qreal page = m_pageHeight > 0 ? m_pageHeight : 20 * layout.lineHeight();
    const QRectF rect = cursorRectangle();
    // Measured from the middle of the cursor's row and kept within the text's height, so a page
    // move near an end lands on the first or last row. With margin 4, rows of 20 and a page of
    // 400, a cursor in row 5 has its middle at 114; paging down gives 514, which is row 25.
    const qreal y = std::clamp(rect.center().y() + direction * page, 0.0, implicitHeight());
    m_cursor.setPosition(layout.positionAt(QPointF(rect.x(), y)), mode);
}

// Called only when the view is not read-only. The standard shortcuts are tested before
// typesText(), so that a key which matches one is not typed as well. False means the key is not
// for the editor.
bool CodeView::editByKey(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cut))
        cut();
    else if (event->matches(QKeySequence::Paste))
        paste();
    else if (event->matches(QKeySequence::Undo))
        undo();
    else if (event->matches(QKeySequence::Redo))
        redo();
    else if (event->matches(QKeySequence::Backspace) || event->key() == Qt::Key_Backspace)
        m_cursor.deletePreviousChar();
    else if (event->matches(QKeySequence::Delete))
        m_cursor.deleteChar();
    else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        if (!m_cursor.hasSelection())
            m_cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        m_cursor.removeSelectedText();
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        // A selection is removed as it stands; otherwise the text up to the start of the next word
        // is selected first.
        if (!m_cursor.hasSelection())
            m_cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        m_cursor.removeSelectedText();
    } else if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator))
        m_cursor.insertBlock();
    else if (typesText(event))
        m_cursor.insertText(event->text());
    else
        return false;
    return true;
}

bool CodeView::commandByKey(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else
        return false;
    return true;
}

bool CodeView::event(QEvent *event)
{
    // Keys the editor handles are not window shortcuts while it has the focus.
    if (event->type() == QEvent::ShortcutOverride && m_document) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool moves = std::any_of(std::begin(kMoves), std::end(kMoves), [&](const KeyMove &m) { return key->matches(m.key); }) ||
                           std::any_of(std::begin(kPageMoves), std::end(kPageMoves), [&](const PageMove &m) { return key->matches(m.key); });
        // A read-only view does not claim editing keys, so a window shortcut on the same keys
        // still works.
        const bool edits = !m_readOnly && (matchesAny(key, kEditKeys) || typesText(key));
        if (moves || edits || matchesAny(key, kReadKeys)) {
            // Accepting the override makes Qt deliver the key to this item as a normal key press,
            // where keyPressEvent() handles it.
            key->accept();
            return true;
        }
    }
    return QQuickItem::event(event);
}

void CodeView::keyPressEvent(QKeyEvent *event)
{
    if (!m_document) {
        event->ignore();
        return;
    }
    // The tests stop at the first method that takes the key. Movement, copying and selecting all
    // work in a read-only view; editing is skipped there.
    if (moveByKey(event) || commandByKey(event) || (!m_readOnly && editByKey(event))) {
        event->accept();
        restartBlink();
        // Some commands, such as paste(), have announced already; a second call finds equal values
        // and only asks for another repaint.
        announce();
        return;
    }
    event->ignore();
}

void CodeView::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_readOnly || !m_document) {
        event->ignore();
        return;
    }
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        // The edit block joins the removal and the insertion into one undo step.
        m_cursor.beginEditBlock();
        if (event->replacementLength() > 0) {
            // The replacement start counts from the cursor. With the cursor at 10, a start of -3
            // and a length of 3 select 7 to 10, which the committed text then replaces.
            const int start = std::clamp(m_cursor.position() + event->replacementStart(), 0, length());
            m_cursor.setPosition(start);
            m_cursor.setPosition(std::min(start + event->replacementLength(), length()), QTextCursor::KeepAnchor);
        }
        m_cursor.insertText(event->commitString());
        m_cursor.endEditBlock();
    }
    // Set after the commit, because the composed text belongs at the cursor's new position.
    setPreedit(event->preeditString());
    event->accept();
    restartBlink();
    announce();
}

// Shows text that is still being composed. It lives in the block's layout and not in the document,
// so it is neither part of length() nor of the undo history.
void CodeView::setPreedit(const QString &text)
{
    if (text == m_preedit)
        return;
    m_preedit = text;
    // The composed text is laid out inside the cursor's row, as the input method expects.
    const QTextBlock block = m_cursor.block();
    // A position of -1 with an empty text takes the composed text away.
    block.layout()->setPreeditArea(text.isEmpty() ? -1 : m_cursor.positionInBlock(), text);
    // The document does not notice a change made in a block's layout, so the block is marked dirty
    // to have it laid out again.
    m_document->document()->markContentsDirty(block.position(), block.length());
    emit displayChanged();
}

QVariant CodeView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return !m_readOnly && m_document;
    case Qt::ImCursorRectangle:
        return cursorRectangle();
    case Qt::ImFont:
        return m_font;
    // Cursor and anchor are given relative to the cursor's block, because the surrounding text
    // below is that block's text alone.
    case Qt::ImCursorPosition:
        return m_cursor.positionInBlock();
    case Qt::ImAnchorPosition:
        // An anchor in another block is moved to the near edge of this one. For a block at 100
        // with length 21, an anchor at 90 gives 0 and one at 150 gives 21.
        return std::clamp(m_cursor.anchor() - m_cursor.block().position(), 0, m_cursor.block().length());
    case Qt::ImAbsolutePosition:
        return m_cursor.position();
    case Qt::ImSurroundingText:
        return m_cursor.block().text();
    case Qt::ImTextBeforeCursor:
        return m_cursor.block().text().left(m_cursor.positionInBlock());
    case Qt::ImTextAfterCursor:
        return m_cursor.block().text().mid(m_cursor.positionInBlock());
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImHints:
        // Code should reach the document as typed, without automatic capitals or word prediction.
        return int(Qt::ImhMultiLine | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    case Qt::ImReadOnly:
        return m_readOnly;
    default:
        return QQuickItem::inputMethodQuery(query);
    }
}

void CodeView::mousePressEvent(QMouseEvent *event)
{
    if (!m_document || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (m_activeFocusOnPress)
        forceActiveFocus(Qt::MouseFocusReason);
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // Shift keeps the old anchor, so the selection stretches from there to the click; a plain
    // click starts a new one at the pointer.
    m_cursor.setPosition(m_document->layout().positionAt(event->position()), extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    m_selecting = true;
    event->accept();
    restartBlink();
    announce();
}

void CodeView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting || !m_document) {
        event->ignore();
        return;
    }
    m_cursor.setPosition(m_document->layout().positionAt(event->position()), QTextCursor::KeepAnchor);
    event->accept();
    announce();
}

void CodeView::mouseReleaseEvent(QMouseEvent *event)
{
    // Takes the final pointer position too, in case the last move event came before it. After a
    // double click m_selecting is false and the selection stays as it is.
    if (m_selecting && m_document) {
        m_cursor.setPosition(m_document->layout().positionAt(event->position()), QTextCursor::KeepAnchor);
        announce();
    }
    m_selecting = false;
    event->accept();
}

void CodeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_document || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_cursor.setPosition(m_document->layout().positionAt(event->position()));
    m_cursor.select(QTextCursor::WordUnderCursor);
    // Otherwise a move or the release after the double click would pull the end of the word's
    // selection to the pointer.
    m_selecting = false;
    event->accept();
    announce();
}

void CodeView::focusInEvent(QFocusEvent *event)
{
    // The base class goes first; restartBlink() then reads the item's focus to decide whether the
    // timer runs.
    QQuickItem::focusInEvent(event);
    restartBlink();
    if (!m_readOnly)
        QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
}

void CodeView::focusOutEvent(QFocusEvent *event)
{
    QQuickItem::focusOutEvent(event);
    restartBlink();
}

void CodeView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only the width affects where rows wrap, so a change of height alone causes no new layout.
    if (m_document && newGeometry.width() != oldGeometry.width())
        m_document->setTextWidth(newGeometry.width());
}

void CodeView::restartBlink()
{
    // The cursor shows at once after each keystroke or click, and starting a running timer begins
    // a full interval again, so it stays solid during steady typing.
    m_blinkOn = true;
    if (hasActiveFocus() && !m_readOnly && m_blink.interval() > 0)
        m_blink.start();
    else
        m_blink.stop();
    emit displayChanged();
}

void CodeView::refreshHeight()
{
    if (m_document)
        setImplicitHeight(m_document->layout().documentHeight());
}

// Emits only the signals whose value differs from the last report, apart from displayChanged,
// which goes out each time because text can change while the cursor stays put, as when deleting
// forwards. The current values are read before the first signal, so a handler that moves the
// cursor does not alter what this call compares.
void CodeView::announce()
{
    const int position = m_cursor.position();
    const int anchor = m_cursor.anchor();
    const int textLength = length();
    const QRectF cursorRect = cursorRectangle();
    const bool moved = std::exchange(m_lastPosition, position) != position;
    // The exchange stands before "|| moved" on purpose: the other way round, a moved cursor would
    // skip it and leave an outdated anchor stored. A move counts as a selection change even when
    // nothing is selected.
    const bool reselected = std::exchange(m_lastAnchor, anchor) != anchor || moved;
    if (std::exchange(m_lastLength, textLength) != textLength)
        emit lengthChanged();
    if (moved)
        emit cursorPositionChanged();
    if (reselected)
        emit selectionChanged();
    // The rectangle can change while the position does not, for instance when a new width wraps
    // the rows differently.
    if (std::exchange(m_lastCursorRect, cursorRect) != cursorRect)
        emit cursorRectangleChanged();
    if (hasActiveFocus() && !m_readOnly)
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImCursorPosition | Qt::ImSurroundingText);
    emit displayChanged();
}
