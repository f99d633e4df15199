#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The editor's find mode: the pattern with its case and regular-expression options, and the
// matches in the document with the current one. Off until open(); while on it follows every
// change of the document. An empty pattern, an invalid expression or no match is "no result".
class FindViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each editor document owns its find controller.")
    Q_PROPERTY(bool active READ active NOTIFY activeChanged FINAL)
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern NOTIFY optionsChanged FINAL)
    Q_PROPERTY(bool caseSensitive READ caseSensitive WRITE setCaseSensitive NOTIFY optionsChanged FINAL)
    Q_PROPERTY(bool regex READ regex WRITE setRegex NOTIFY optionsChanged FINAL)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY resultChanged FINAL)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY resultChanged FINAL)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged FINAL)
    Q_PROPERTY(QString counter READ counter NOTIFY resultChanged FINAL)
    Q_PROPERTY(int currentStart READ currentStart NOTIFY resultChanged FINAL)
    Q_PROPERTY(int currentLength READ currentLength NOTIFY resultChanged FINAL)

public:
    struct Match
    {
        int start = 0;
        int length = 0;
        bool operator==(const Match &) const = default;
    };

    explicit FindViewModel(QObject *parent = nullptr);

    void setDocument(QTextDocument *document);
    QTextDocument *document() const { return m_document; }

    bool active() const { return m_active; }
    QString pattern() const { return m_pattern; }
    bool caseSensitive() const { return m_caseSensitive; }
    bool regex() const { return m_regex; }
    int matchCount() const { return int(m_matches.size()); }
    int currentIndex() const { return m_current; }
    bool hasResult() const { return !m_matches.empty(); }
    QString counter() const;
    int currentStart() const { return hasResult() ? m_matches[std::size_t(m_current)].start : -1; }
    int currentLength() const { return hasResult() ? m_matches[std::size_t(m_current)].length : 0; }
    const std::vector<Match> &matches() const { return m_matches; }

    void setPattern(const QString &pattern);
    void setCaseSensitive(bool on);
    void setRegex(bool on);

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void toggleCaseSensitive() { setCaseSensitive(!m_caseSensitive); }
    Q_INVOKABLE void toggleRegex() { setRegex(!m_regex); }
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();

signals:
    void activeChanged();
    void optionsChanged();
    void resultChanged();
    // The current match moved (the page selects it and scrolls to it).
    void currentMatchMoved(int start, int length);

private:
    void search();
    void setCurrent(int index, bool announce);

    QPointer<QTextDocument> m_document;
    QMetaObject::Connection m_contents;
    bool m_active = false;
    QString m_pattern;
    bool m_caseSensitive = false;
    bool m_regex = false;
    std::vector<Match> m_matches;
    int m_current = -1;
};
