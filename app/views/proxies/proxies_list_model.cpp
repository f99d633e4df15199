/*
 * Turns the shown proxy groups into flat entries of fixed height and keeps the signals to the
 * views as small as it can. rebuild() compares a fresh list from buildEntries() with the kept one,
 * signals rows only between their common ends, then recomputes the tables behind the position
 * queries. cardsChanged() leaves the entries alone and repaints single rows. Card contents are not
 * stored here: data() and cardField() read them from the snapshot and the table, so both must be
 * refreshed before either update method runs.
 */
#include "views/proxies/proxies_list_model.h"

#include <algorithm>

#include "enum/enum_traits.h"

// Keeps references to the snapshot and the table, so both must stay alive while the model is read.
// There are no entries until the first rebuild().
ProxiesListModel::ProxiesListModel(const ProxiesSnapshot &snapshot, const ProxyCardTable &table, QObject *parent)
    : QAbstractListModel(parent), m_snapshot(snapshot), m_table(table)
{
}

// A group of 5 proxies in 2 columns gives header, spacer, row 0-1, spacer, row 2-3, spacer, row 4,
// spacer. Rows of a group thus lie two entries apart, which rebuild() and cardsChanged() use to
// find a card's row. An unfolded group without proxies gets two spacers and no row.
std::vector<ProxiesListModel::Entry> ProxiesListModel::buildEntries(const Layout &layout) const
{
    const double header = ProxyGeometry::listHeaderHeight(layout.metrics);
    const double item = ProxyGeometry::itemHeight(layout.cardType, layout.metrics);
    // At least one column, or the row loop below would never advance.
    const int columns = std::max(1, layout.columns);
    std::vector<Entry> entries;
    for (std::size_t g = 0; g < m_snapshot.shown.size(); ++g) {
        const Group &group = m_snapshot.shown[g];
        entries.push_back(Entry{Kind::header, int(g), 0, 0, header});
        // Spacers of a group differ in first (-1 after the header, size at the end), so
        // sameEntry() can tell them apart.
        entries.push_back(Entry{Kind::spacer, int(g), -1, 0, ProxyGeometry::kSpacing});
        if (!layout.unfolded.count(group.name))
            continue;
        const int size = int(group.all.size());
        for (int first = 0; first < size; first += columns) {
            if (first > 0)
                entries.push_back(Entry{Kind::spacer, int(g), first, 0, ProxyGeometry::kSpacing});
            entries.push_back(Entry{Kind::row, int(g), first, std::min(columns, size - first), item});
        }
        entries.push_back(Entry{Kind::spacer, int(g), size, 0, ProxyGeometry::kSpacing});
    }
    return entries;
}

// Compares the groups by name, not by index: when a group is added in front, the entries of the
// others still count as the same though their indices moved.
bool ProxiesListModel::sameEntry(const Entry &a, const std::vector<std::string> &namesA, const Entry &b,
                                 const std::vector<std::string> &namesB) const
{
    return a.kind == b.kind && a.first == b.first && a.count == b.count && a.extent == b.extent &&
           namesA[std::size_t(a.group)] == namesB[std::size_t(b.group)];
}

void ProxiesListModel::rebuild(const Layout &layout, const std::vector<ProxyCardTable::Position> &changed)
{
    std::vector<std::string> names;
    names.reserve(m_snapshot.shown.size());
    for (const auto &group : m_snapshot.shown)
        names.push_back(group.name);
    std::vector<Entry> next = buildEntries(layout);
    const bool layoutMoved = !(layout == m_layout);

    // Keep the unchanged beginning and end; replace what lies between.
    std::size_t head = 0;
    while (head < next.size() && head < m_entries.size() && sameEntry(m_entries[head], m_groupNames, next[head], names))
        ++head;
    // The tail may use only what the head left over in both lists. Folding A (3 proxies, 2
    // columns) in front of a folded B takes 8 entries to 4: head is 2, tail is 2, so entries 2 to
    // 5 are removed and none is inserted.
    std::size_t tail = 0;
    while (tail < next.size() - head && tail < m_entries.size() - head &&
           sameEntry(m_entries[m_entries.size() - 1 - tail], m_groupNames, next[next.size() - 1 - tail], names))
        ++tail;
    const int oldMiddle = int(m_entries.size() - head - tail);
    const int newMiddle = int(next.size() - head - tail);
    std::vector<bool> fresh(next.size(), false);
    // Kept entries take their new group indices before any view sees a signal.
    std::copy(next.begin(), next.begin() + std::ptrdiff_t(head), m_entries.begin());
    std::copy(next.end() - std::ptrdiff_t(tail), next.end(), m_entries.end() - std::ptrdiff_t(tail));
    if (oldMiddle > 0) {
        beginRemoveRows({}, int(head), int(head) + oldMiddle - 1);
        m_entries.erase(m_entries.begin() + std::ptrdiff_t(head), m_entries.begin() + std::ptrdiff_t(head) + oldMiddle);
        endRemoveRows();
    }
    m_groupNames = names;
    m_layout = layout;
    if (newMiddle > 0) {
        beginInsertRows({}, int(head), int(head) + newMiddle - 1);
        m_entries.insert(m_entries.begin() + std::ptrdiff_t(head), next.begin() + std::ptrdiff_t(head),
                         next.begin() + std::ptrdiff_t(head) + newMiddle);
        endInsertRows();
        std::fill(fresh.begin() + std::ptrdiff_t(head), fresh.begin() + std::ptrdiff_t(head) + newMiddle, true);
    }
    m_entries = std::move(next);

    // These tables change after the row signals, so a listener that needs offsets has to wait for
    // dataChanged or entriesChanged. They must be complete before dataChanged goes out, because
    // ProxiesListPlaces reads header entries and offsets in its handler.
    m_headerOffsets.clear();
    m_starts.clear();
    m_starts.reserve(m_entries.size());
    m_ordinals.clear();
    m_ordinals.reserve(m_entries.size());
    m_headerEntries.clear();
    int rows = 0;
    m_firstRow.assign(m_snapshot.shown.size(), -1);
    double offset = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries[i];
        // A running sum: with a header of 40 and spacers of 8, the first three entries start at 0,
        // 40 and 48.
        m_starts.push_back(offset);
        if (entry.kind == Kind::header) {
            m_headerOffsets.push_back(offset);
            m_headerEntries.push_back(int(i));
        }
        m_ordinals.push_back(entry.kind == Kind::header ? entry.group : entry.kind == Kind::row ? rows++ : -1);
        if (entry.kind == Kind::row && m_firstRow[std::size_t(entry.group)] < 0)
            m_firstRow[std::size_t(entry.group)] = int(i);
        offset += entry.extent;
    }
    m_contentExtent = offset;

    // Headers show the group's selection; rows their cards.
    std::vector<bool> dirty(m_entries.size(), false);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (!fresh[i] && m_entries[i].kind == Kind::header)
            dirty[i] = true;
    for (const auto &[g, p] : changed) {
        const int first = m_firstRow[std::size_t(g)];
        if (first < 0)
            continue;
        // Card 5 in 2 columns is in the group's third row (5 / 2 = 2), hence 4 entries after its
        // first row.
        const int row = first + 2 * (p / std::max(1, m_layout.columns));
        if (row < int(m_entries.size()) && !fresh[std::size_t(row)])
            dirty[std::size_t(row)] = true;
    }
    for (std::size_t i = 0; i < dirty.size(); ++i) {
        if (!dirty[i])
            continue;
        std::size_t end = i;
        while (end + 1 < dirty.size() && dirty[end + 1])
            ++end;
        emit dataChanged(index(int(i)), index(int(end)));
        i = end;
    }
    ++m_revision;
    emit entriesChanged();
    // This is the model's own signal without arguments, which hides the one of the same name in
    // QAbstractItemModel. It tells the properties about new layout values, not the views about a
    // reordering.
    if (layoutMoved)
        emit layoutChanged();
}

// Expects the entries of the last rebuild() to still match the snapshot. Cards 2 and 3 in 2
// columns both map to the entry two after the first row, so duplicates are dropped and the row is
// signalled once. Cards of folded groups have no row and are skipped.
void ProxiesListModel::cardsChanged(const std::vector<ProxyCardTable::Position> &changed)
{
    std::vector<int> rows;
    for (const auto &[g, p] : changed) {
        if (std::size_t(g) >= m_firstRow.size() || m_firstRow[std::size_t(g)] < 0)
            continue;
        rows.push_back(m_firstRow[std::size_t(g)] + 2 * (p / std::max(1, m_layout.columns)));
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    static const QList<int> roles{CardsRole};
    for (const int row : rows)
        emit dataChanged(index(row), index(row), roles);
}

int ProxiesListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ProxiesListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    const Entry &entry = m_entries[std::size_t(index.row())];
    // The owner replaces the snapshot before it calls rebuild(), so an old entry may hold a group
    // index that no longer exists.
    if (std::size_t(entry.group) >= m_snapshot.shown.size())
        return {};
    const Group &group = m_snapshot.shown[std::size_t(entry.group)];
    switch (role) {
    case KindRole:
        return entry.kind == Kind::header ? QStringLiteral("header") : entry.kind == Kind::row ? QStringLiteral("row") : QStringLiteral("spacer");
    case ExtentRole:
        return entry.extent;
    case GroupNameRole:
        return QString::fromStdString(group.name);
    case GroupTypeRole:
        return qtEnumName(group.type);
    case GroupIconRole:
        return QString::fromStdString(group.icon);
    case GroupTestUrlRole:
        return group.testUrl ? QVariant(QString::fromStdString(*group.testUrl)) : QVariant();
    case UnfoldedRole:
        return m_layout.unfolded.count(group.name) > 0;
    case SelectedNameRole:
        return QString::fromStdString(m_table.selectedName(entry.group));
    case CardsRole: {
        QVariantList cards;
        for (int p = entry.first; p < entry.first + entry.count; ++p)
            cards.push_back(ProxyCardTable::toVariant(group.all[std::size_t(p)], m_table.view(entry.group, p)));
        return cards;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ProxiesListModel::roleNames() const
{
    return {{KindRole, "kind"},           {ExtentRole, "extent"},       {GroupNameRole, "groupName"},
            {GroupTypeRole, "groupType"}, {GroupIconRole, "groupIcon"}, {GroupTestUrlRole, "groupTestUrl"},
            {UnfoldedRole, "unfolded"},   {SelectedNameRole, "selectedName"}, {CardsRole, "cards"}};
}

QVariantMap ProxiesListModel::entryAt(int row) const
{
    QVariantMap map;
    if (row < 0 || row >= int(m_entries.size()))
        return map;
    const QHash<int, QByteArray> names = roleNames();
    const QModelIndex at = index(row);
    for (auto it = names.begin(); it != names.end(); ++it)
        if (it.key() != CardsRole || m_entries[std::size_t(row)].kind == Kind::row)
            map.insert(QString::fromLatin1(it.value()), data(at, it.key()));
    map.insert(QStringLiteral("start"), m_starts[std::size_t(row)]);
    map.insert(QStringLiteral("index"), row);
    return map;
}

int ProxiesListModel::headerEntry(int group) const
{
    return group >= 0 && group < int(m_headerEntries.size()) ? m_headerEntries[std::size_t(group)] : -1;
}

QVariant ProxiesListModel::cardField(int row, int column, ProxyCardField field) const
{
    if (row < 0 || row >= int(m_entries.size()))
        return ProxyCardTable::field(field, nullptr, nullptr);
    const Entry &entry = m_entries[std::size_t(row)];
    // The last row may be short: with 5 proxies in 2 columns it has first 4 and count 1, so column
    // 1 gets the empty card's field.
    if (entry.kind != Kind::row || column < 0 || column >= entry.count || std::size_t(entry.group) >= m_snapshot.shown.size())
        return ProxyCardTable::field(field, nullptr, nullptr);
    const int p = entry.first + column;
    return ProxyCardTable::field(field, &m_snapshot.shown[std::size_t(entry.group)].all[std::size_t(p)], &m_table.view(entry.group, p));
}

double ProxiesListModel::entryStart(int row) const
{
    if (row < 0 || row >= int(m_starts.size()))
        return m_contentExtent;
    return m_starts[std::size_t(row)];
}

int ProxiesListModel::indexAt(double position) const
{
    if (m_starts.empty())
        return -1;
    // Finds the first entry that starts after the position and steps back one: with starts 0, 40
    // and 48, position 45 gives entry 1, and so does 40. Positions above the list give the first
    // entry, those past its end the last.
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    return it == m_starts.begin() ? 0 : int(it - m_starts.begin()) - 1;
}

double ProxiesListModel::headerOffsetOf(const std::string &groupName) const
{
    if (m_headerOffsets.empty())
        return 0;
    const auto it = std::find(m_groupNames.begin(), m_groupNames.end(), groupName);
    const std::size_t position = it == m_groupNames.end() ? 0 : std::size_t(it - m_groupNames.begin());
    return position < m_headerOffsets.size() ? m_headerOffsets[position] : 0;
}
