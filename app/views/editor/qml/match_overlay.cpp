/*
 * Draws rectangles over the find model's matches within the visible blocks. A resultChanged from
 * the model leads to refresh(), and paint() and visibleMarks() both walk forVisibleMatches(), so
 * the marks reported come from the same calculation as the marks drawn.
 */
#include "match_overlay.h"

#include <QPainter>

#include <algorithm>

MatchOverlay::MatchOverlay(QQuickItem *parent) : EditorViewportItem(parent) {}

void MatchOverlay::documentAttached()
{
    // UniqueConnection keeps a second attach to the same document from connecting twice.
    if (document())
        connect(document()->find(), &FindViewModel::resultChanged, this, &MatchOverlay::refresh, Qt::UniqueConnection);
}

bool MatchOverlay::paintsNothing() const { return !document() || !document()->find()->hasResult(); }

void MatchOverlay::setMatchColor(const QColor &color)
{
    m_matchColor = color;
    emit styleChanged();
    update();
}

void MatchOverlay::setCurrentColor(const QColor &color)
{
    m_currentColor = color;
    emit styleChanged();
    update();
}

template<typename Fn>
void MatchOverlay::forVisibleMatches(Fn fn) const
{
    if (!document() || !document()->find()->hasResult())
        return;
    int first = -1;
    int last = -1;
    forVisibleBlocks([&](const QTextBlock &block, const QRectF &) {
        if (first < 0)
            first = block.position();
        last = block.position() + block.length();
    });
    if (first < 0)
        return;
    const FindViewModel *find = document()->find();
    const auto &matches = find->matches();
    // The matches are in order and do not overlap, so their ends are sorted too and a binary
    // search on the end works. It skips matches that end before the first visible block but keeps
    // one that starts above and reaches into it.
    auto it = std::lower_bound(matches.begin(), matches.end(), first,
                               [](const FindViewModel::Match &m, int pos) { return m.start + m.length < pos; });
    for (; it != matches.end() && it->start < last; ++it) {
        const bool current = int(it - matches.begin()) == find->currentIndex();
        // A match over a line break is marked line by line.
        int start = it->start;
        const int end = it->start + it->length;
        while (start < end) {
            const QRectF rect = lineRect(start, end - start);
            if (rect.isEmpty())
                break;
            fn(rect, current);
            const QTextBlock block = document()->document()->findBlock(start);
            const QTextLine line = block.layout()->lineForTextPosition(start - block.position());
            const int lineEnd = block.position() + line.textStart() + line.textLength();
            // Going to the line's end leads to the next wrapped line. If that gives no progress,
            // the match is ended, so the loop cannot run forever.
            start = lineEnd > start ? lineEnd : end;
            // A block's length counts its separator. For "abc" at position 0 the length is 4, so
            // reaching 3 jumps to 4, the start of the next block.
            if (start >= block.position() + block.length() - 1)
                start = block.position() + block.length();
        }
    }
}

QVariantList MatchOverlay::visibleMarks() const
{
    QVariantList marks;
    forVisibleMatches([&](const QRectF &rect, bool current) {
        marks.append(QVariantMap{{QStringLiteral("x"), rect.x()},
                                 {QStringLiteral("y"), rect.y()},
                                 {QStringLiteral("width"), rect.width()},
                                 {QStringLiteral("height"), rect.height()},
                                 {QStringLiteral("current"), current}});
    });
    return marks;
}

void MatchOverlay::paint(QPainter *painter)
{
    forVisibleMatches([&](const QRectF &rect, bool current) {
        painter->fillRect(rect, current ? m_currentColor : m_matchColor);
    });
}
