/*
 * Keeps the matches of a pattern in a QTextDocument together with the index of the current one.
 * Opening, an option change, a new document or an edit leads to search(), which rebuilds the list
 * from nothing, and setCurrent() then sets the index. The index is -1 while the list is empty and
 * must be in range before resultChanged goes out, because currentStart() and currentLength() use
 * it to index the list.
 */
#include "find_view_model.h"

#include <QRegularExpression>

#include "views/editor/editor_rules.h"

FindViewModel::FindViewModel(QObject *parent) : QObject(parent) {}

void FindViewModel::setDocument(QTextDocument *document)
{
    if (m_document == document)
        return;
    // Left in place, the old connection would let edits of the former document start searches. On
    // the first call it is empty and this does nothing.
    disconnect(m_contents);
    m_document = document;
    if (m_document)
        m_contents = connect(m_document, &QTextDocument::contentsChanged, this, [this] {
            if (m_active)
                search();
        });
    if (m_active)
        search();
}

QString FindViewModel::counter() const { return EditorRules::findCounter(m_current, matchCount()); }

void FindViewModel::setPattern(const QString &pattern)
{
    if (pattern == m_pattern)
        return;
    m_pattern = pattern;
    emit optionsChanged();
    search();
}

void FindViewModel::setCaseSensitive(bool on)
{
    if (on == m_caseSensitive)
        return;
    m_caseSensitive = on;
    emit optionsChanged();
    search();
}

void FindViewModel::setRegex(bool on)
{
    if (on == m_regex)
        return;
    m_regex = on;
    emit optionsChanged();
    search();
}

void FindViewModel::open()
{
    if (m_active)
        return;
    m_active = true;
    emit activeChanged();
    search();
}

void FindViewModel::close()
{
    if (!m_active)
        return;
    m_active = false;
    m_matches.clear();
    m_current = -1;
    emit activeChanged();
    emit resultChanged();
}

void FindViewModel::next()
{
    if (hasResult())
        setCurrent((m_current + 1) % matchCount(), true);
}

void FindViewModel::previous()
{
    // Adding the count keeps the left side of % from going negative: at index 0 of 3, (0 - 1 + 3)
    // % 3 gives 2, the last match.
    if (hasResult())
        setCurrent((m_current - 1 + matchCount()) % matchCount(), true);
}

void FindViewModel::setCurrent(int index, bool announce)
{
    m_current = index;
    emit resultChanged();
    if (announce && hasResult())
        emit currentMatchMoved(currentStart(), currentLength());
}

void FindViewModel::search()
{
    // Read before the list is cleared, since currentStart() gives -1 for an empty list.
    const int previousStart = currentStart();
    m_matches.clear();
    m_current = -1;
    if (!m_active || !m_document || m_pattern.isEmpty()) {
        emit resultChanged();
        return;
    }
    // Plain text keeps every position (one character per character) and has real line ends, so
    // ^ and $ match at each line.
    const QString text = m_document->toPlainText();
    if (m_regex) {
        QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption;
        if (!m_caseSensitive)
            options |= QRegularExpression::CaseInsensitiveOption;
        QRegularExpression expression(m_pattern, options);
        if (expression.isValid()) {
            auto it = expression.globalMatch(text);
            while (it.hasNext()) {
                const QRegularExpressionMatch match = it.next();
                if (match.capturedLength() > 0) // an empty match marks nothing
                    m_matches.push_back({int(match.capturedStart()), int(match.capturedLength())});
            }
        }
    } else {
        const Qt::CaseSensitivity cs = m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        qsizetype at = text.indexOf(m_pattern, 0, cs);
        while (at >= 0) {
            m_matches.push_back({int(at), int(m_pattern.size())});
            // The search resumes after the match, so matches do not overlap: "aa" in "aaaa" is
            // found at 0 and 2, not at 1.
            at = text.indexOf(m_pattern, at + m_pattern.size(), cs);
        }
    }
    if (m_matches.empty()) {
        emit resultChanged();
        return;
    }
    // Stay at the match the user was on (or the next one after an edit), else start at the first.
    int index = 0;
    // With matches at 5, 12 and 20 and the user at 12, the index is 1. If an edit removes the one
    // at 12, index 1 is then the match at 20. Past the last match it wraps to 0.
    if (previousStart >= 0) {
        auto it = std::lower_bound(m_matches.begin(), m_matches.end(), previousStart,
                                   [](const Match &m, int pos) { return m.start < pos; });
        index = it == m_matches.end() ? 0 : int(it - m_matches.begin());
    }
    // Not announced, so typing a pattern does not emit currentMatchMoved; next() and previous()
    // do.
    setCurrent(index, false);
}
