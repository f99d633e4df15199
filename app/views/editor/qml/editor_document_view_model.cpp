#include "editor_document_view_model.h"

#include <QTextBlock>
#include <QTextCursor>

#include <qcoro/qcorotask.h>

#include "common/string_extension.h"
#include "plugins/picker.h"
#include "request/request.h"
#include "views/editor/editor_rules.h"
#include "views/editor/qml/code_document_layout.h"

EditorDocumentViewModel::EditorDocumentViewModel(QObject *parent) : QObject(parent)
{
    auto *layout = new CodeDocumentLayout(&m_document);
    layout->setHighlighter(&m_highlighter);
    m_document.setDocumentLayout(layout);
    QTextOption option = m_document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
    m_document.setUndoRedoEnabled(true);
    m_highlighter.setDocument(&m_document);
    m_find.setDocument(&m_document);
    connect(&m_document, &QTextDocument::contentsChanged, this, &EditorDocumentViewModel::refreshChanged);
    connect(&m_document, &QTextDocument::blockCountChanged, this, &EditorDocumentViewModel::setLineCount);
}

void EditorDocumentViewModel::setFont(const QFont &font)
{
    if (font == m_document.defaultFont())
        return;
    m_document.setDefaultFont(font);
    m_layout.refreshMetrics();
    emit layoutChanged();
}

void EditorDocumentViewModel::setTextWidth(qreal width)
{
    auto *layout = qobject_cast<CodeDocumentLayout *>(m_document.documentLayout());
    if (!layout || qFuzzyCompare(layout->textWidth(), width))
        return;
    layout->setTextWidth(width);
    m_layout.setWidth(width);
    emit layoutChanged();
}

void EditorDocumentViewModel::setLanguages(const QStringList &languages)
{
    if (languages == m_languages)
        return;
    m_languages = languages;
    const CodeLanguage language = firstCodeLanguage(languages);
    m_highlighter.setLanguage(language);
    emit languagesChanged();
}

QString EditorDocumentViewModel::languageId() const
{
    switch (m_highlighter.language()) {
    case CodeLanguage::Yaml:
        return QStringLiteral("yaml");
    case CodeLanguage::JavaScript:
        return QStringLiteral("javascript");
    case CodeLanguage::Json:
        return QStringLiteral("json");
    case CodeLanguage::Plain:
        break;
    }
    return {};
}

void EditorDocumentViewModel::toggleFold(int line)
{
    const QTextBlock opener = m_document.findBlockByNumber(line - 1);
    const int end = EditorRules::foldEnd(language(), opener);
    if (end < 0)
        return;
    setBlocksVisible(opener.next(), m_document.findBlockByNumber(end), folded(line));
}

bool EditorDocumentViewModel::folded(int line) const
{
    const QTextBlock opener = m_document.findBlockByNumber(line - 1);
    return EditorRules::foldEnd(language(), opener) >= 0 && !opener.next().isVisible();
}

void EditorDocumentViewModel::reveal(int position)
{
    QTextBlock hidden = m_document.findBlock(position);
    if (!hidden.isValid() || hidden.isVisible())
        return;
    // The hidden run around the position opens as a whole (folds inside it open with it).
    QTextBlock first = hidden;
    while (first.previous().isValid() && !first.previous().isVisible())
        first = first.previous();
    QTextBlock last = hidden;
    while (last.next().isValid() && !last.next().isVisible())
        last = last.next();
    setBlocksVisible(first, last, true);
}

void EditorDocumentViewModel::setBlocksVisible(const QTextBlock &first, const QTextBlock &last, bool visible)
{
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        block.setVisible(visible);
        if (block == last)
            break;
    }
    // Lays the blocks out again (their rows go to none or back); the text and its history stay.
    m_document.markContentsDirty(first.position(), last.position() + last.length() - first.position());
    emit layoutChanged();
}

void EditorDocumentViewModel::setLineCount(int count)
{
    if (count != m_lastLineCount) {
        m_lastLineCount = count;
        emit lineCountChanged();
    }
}

void EditorDocumentViewModel::load(const QString &text)
{
    m_initial = text;
    // The gutter takes its width from the line count, and the text's width follows it: told
    // before the text goes in, the rows are not counted again for another width.
    setLineCount(int(text.count(QLatin1Char('\n'))) + 1);
    // The document reports itself modified while the text goes in (its undo history is off), so
    // the comparison with the opening text would walk every line of a text equal to it.
    m_loading = true;
    m_document.setPlainText(text);
    m_loading = false;
    m_document.clearUndoRedoStacks();
    m_document.setModified(false);
    refreshChanged();
    emit loaded();
}

QString EditorDocumentViewModel::text() const { return m_document.toPlainText(); }

int EditorDocumentViewModel::replaceAll(const QString &text)
{
    QTextCursor cursor(&m_document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    return 0;
}

// Runs on every keystroke, so it never builds the whole text: a document back at its saved
// undo state, or of another length, answers at once; only an equal length is compared, block by
// block against the opening text.
bool EditorDocumentViewModel::differsFromInitial() const
{
    const QTextDocument *doc = &m_document;
    if (!doc->isModified())
        return false;
    // The count includes the paragraph separator after the last block.
    if (doc->characterCount() - 1 != m_initial.size())
        return true;
    qsizetype at = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        if (QStringView(m_initial).mid(at, line.size()) != line)
            return true;
        at += line.size();
        if (block.next().isValid()) {
            if (at >= m_initial.size() || m_initial.at(at) != QLatin1Char('\n'))
                return true;
            ++at;
        }
    }
    return at != m_initial.size();
}

void EditorDocumentViewModel::refreshChanged()
{
    if (m_loading)
        return;
    const bool changed = differsFromInitial();
    if (changed != m_changed) {
        m_changed = changed;
        emit changedChanged();
    }
}

void EditorDocumentViewModel::setImporting(bool on)
{
    if (on != m_importing) {
        m_importing = on;
        emit importingChanged();
    }
}

namespace {
QCoro::Task<std::optional<QString>> downloadText(QString url)
{
    try {
        HttpResponse response = co_await request().getTextResponseForUrl(url);
        co_return QString::fromUtf8(response.body);
    } catch (...) {
        co_return std::nullopt; // the page shows no message of its own
    }
}

QCoro::Task<std::optional<QString>> pickText()
{
    try {
        Picker *p = picker();
        if (!p)
            co_return std::nullopt;
        std::optional<PickedFile> file = co_await p->pickerFile();
        if (!file)
            co_return std::nullopt;
        co_return EditorRules::decodeStrictUtf8(file->bytes);
    } catch (...) {
        co_return std::nullopt;
    }
}
} // namespace

void EditorDocumentViewModel::importFromUrl(const QString &url)
{
    setImporting(true);
    QCoro::connect(downloadText(url), this, [this](std::optional<QString> text) {
        setImporting(false);
        if (text)
            replaceAll(*text);
        emit imported(text.has_value());
    });
}

void EditorDocumentViewModel::importFromFile()
{
    setImporting(true);
    QCoro::connect(pickText(), this, [this](std::optional<QString> text) {
        setImporting(false);
        if (text)
            replaceAll(*text);
        emit imported(text.has_value());
    });
}

bool EditorDocumentViewModel::isUrl(const QString &text) const { return StringExtension::isUrl(text.toStdString()); }

QStringList EditorDocumentViewModel::selectionMenuEntries(bool hasSelection, bool allSelected, bool readOnly) const
{
    return EditorRules::selectionMenuEntries(hasSelection, allSelected, readOnly);
}

int EditorDocumentViewModel::titleMaxLength() const { return EditorRules::kTitleMaxLength; }

void EditorDocumentViewModel::detach(QObject *receiver)
{
    disconnect(this, nullptr, receiver, nullptr);
    m_document.disconnect(receiver);
    m_document.documentLayout()->disconnect(receiver);
}
