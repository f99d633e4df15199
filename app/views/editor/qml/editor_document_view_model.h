#pragma once

#include <QFont>
#include <QObject>
#include <QStringList>
#include <QTextDocument>
#include <QtQml/qqmlregistration.h>

#include "views/editor/qml/code_highlighter.h"
#include "views/editor/qml/code_layout.h"
#include "views/editor/qml/find_view_model.h"

// The text behind one editor page: it owns the document (laid out line by line, see CodeLayout),
// highlights it, owns its find view-model, loads the initial text without an undo history,
// replaces the whole text as one undoable step (imports), and says whether the text differs from
// what the page was opened with.
class EditorDocumentViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList languages READ languages WRITE setLanguages NOTIFY languagesChanged FINAL)
    Q_PROPERTY(QString language READ languageId NOTIFY languagesChanged FINAL)
    Q_PROPERTY(FindViewModel *find READ find CONSTANT FINAL)
    Q_PROPERTY(bool changed READ changed NOTIFY changedChanged FINAL)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY lineCountChanged FINAL)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged FINAL)

public:
    explicit EditorDocumentViewModel(QObject *parent = nullptr);

    QStringList languages() const { return m_languages; }
    void setLanguages(const QStringList &languages);
    QString languageId() const;
    CodeLanguage language() const { return m_highlighter.language(); }
    FindViewModel *find() { return &m_find; }
    bool changed() const { return m_changed; }
    int lineCount() const { return m_lastLineCount; }
    bool importing() const { return m_importing; }
    QTextDocument *document() { return &m_document; }
    // Drops every connection the receiver holds to this document, its text and its layout.
    void detach(QObject *receiver);
    const QTextDocument *document() const { return &m_document; }
    const CodeLayout &layout() const { return m_layout; }
    // The text's font and the width its rows wrap at (the view's).
    void setFont(const QFont &font);
    void setTextWidth(qreal width);

    // The page's initial text: shown without an undo history (an empty text is one empty line).
    Q_INVOKABLE void load(const QString &text);
    Q_INVOKABLE QString text() const;
    // Replaces the whole text as one undoable step; the cursor position to use (the start).
    Q_INVOKABLE int replaceAll(const QString &text);
    // Fetches an address and replaces the text with the body; a failed download changes nothing.
    Q_INVOKABLE void importFromUrl(const QString &url);
    // Lets the user pick a file and replaces the text with it when it is valid UTF-8.
    Q_INVOKABLE void importFromFile();

    // Folds the block the line (counted from 1) opens, or opens it again when it is folded.
    Q_INVOKABLE void toggleFold(int line);
    // Whether the line (counted from 1) opens a folded block.
    Q_INVOKABLE bool folded(int line) const;
    // Opens every fold that hides the position (the cursor or a found match went there).
    Q_INVOKABLE void reveal(int position);

    // Page rules, for the QML side.
    Q_INVOKABLE bool isUrl(const QString &text) const;
    Q_INVOKABLE QStringList selectionMenuEntries(bool hasSelection, bool allSelected, bool readOnly) const;
    Q_INVOKABLE int titleMaxLength() const;

signals:
    // The rows moved or changed height (another font or width).
    void layoutChanged();
    void languagesChanged();
    void changedChanged();
    void lineCountChanged();
    void importingChanged();
    // The opening text went in (views put their cursor at its start).
    void loaded();
    // An import ended: whether it replaced the text.
    void imported(bool replaced);

private:
    void refreshChanged();
    bool differsFromInitial() const;
    void setLineCount(int count);
    void setImporting(bool on);
    // Shows or hides the blocks first..last and lays them out again.
    void setBlocksVisible(const QTextBlock &first, const QTextBlock &last, bool visible);

    QTextDocument m_document;
    CodeLayout m_layout{&m_document};
    QStringList m_languages;
    CodeHighlighter m_highlighter;
    FindViewModel m_find;
    QString m_initial;
    bool m_changed = false;
    bool m_importing = false;
    bool m_loading = false;
    int m_lastLineCount = 1;
};
