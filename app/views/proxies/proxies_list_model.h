#pragma once

#include <set>
#include <string>
#include <vector>

#include <QAbstractListModel>

#include "views/proxies/proxy_card_table.h"
#include "views/proxies/proxy_geometry.h"

// The list layout as one flat list: per group a header and a spacer, and for an unfolded group
// its rows of cards, each row followed by a spacer. Every entry has a fixed extent, so the view
// never measures and the header offsets are running sums. A change of delays or selections
// repaints only the rows holding the changed cards; folding a group inserts or removes its rows.
class ProxiesListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(double headerHeight READ headerHeight NOTIFY layoutChanged)
    Q_PROPERTY(double itemHeight READ itemHeight NOTIFY layoutChanged)
    Q_PROPERTY(int columns READ columns NOTIFY layoutChanged)
    Q_PROPERTY(double contentExtent READ contentExtent NOTIFY entriesChanged)
    Q_PROPERTY(int count READ count NOTIFY entriesChanged)
    Q_PROPERTY(int revision READ revision NOTIFY entriesChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        ExtentRole,
        GroupNameRole,
        GroupTypeRole,
        GroupIconRole,
        GroupTestUrlRole,
        UnfoldedRole,
        SelectedNameRole,
        CardsRole,
    };
    enum class Kind { header, spacer, row };

    struct Layout
    {
        std::set<std::string> unfolded;
        ProxyCardType cardType = ProxyCardType::expand;
        int columns = 2;
        ProxyTextMetrics metrics;
        bool operator==(const Layout &) const = default;
    };

    struct Entry
    {
        Kind kind = Kind::spacer;
        int group = 0;
        // First proxy and number of proxies of a row.
        int first = 0;
        int count = 0;
        double extent = ProxyGeometry::kSpacing;
    };

    ProxiesListModel(const ProxiesSnapshot &snapshot, const ProxyCardTable &table, QObject *parent = nullptr);

    // After the snapshot and the table were refreshed: rebuilds the entries (changes only the
    // entries between the unchanged beginning and end) and repaints the rows of changed cards.
    void rebuild(const Layout &layout, const std::vector<ProxyCardTable::Position> &changed);
    // After a delays-only refresh of the table.
    void cardsChanged(const std::vector<ProxyCardTable::Position> &changed);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<Entry> &entries() const { return m_entries; }
    const std::vector<double> &headerOffsets() const { return m_headerOffsets; }
    double headerHeight() const { return ProxyGeometry::listHeaderHeight(m_layout.metrics); }
    double itemHeight() const { return ProxyGeometry::itemHeight(m_layout.cardType, m_layout.metrics); }
    int columns() const { return m_layout.columns; }
    double contentExtent() const { return m_contentExtent; }
    const Layout &layout() const { return m_layout; }
    int count() const { return int(m_entries.size()); }
    int revision() const { return m_revision; }
    // For a view that places entries itself: the entry at an index as a map (its roles and its
    // start), the start of an entry, and the entry covering a content position.
    Q_INVOKABLE QVariantMap entryAt(int index) const;
    Q_INVOKABLE double entryStart(int index) const;
    Q_INVOKABLE int indexAt(double position) const;
    // A header's group index or a row's index among all rows (-1 for a spacer), the entry of a
    // group's header, and a field of the card in a column of a row (an empty card's past the
    // row's end).
    int ordinal(int index) const { return index >= 0 && index < int(m_ordinals.size()) ? m_ordinals[std::size_t(index)] : -1; }
    int headerEntry(int group) const;
    QVariant cardField(int index, int column, ProxyCardField field) const;

    // Header offset of the group of that name (the first group's when there is none).
    double headerOffsetOf(const std::string &groupName) const;

signals:
    void layoutChanged();
    void entriesChanged();

private:
    std::vector<Entry> buildEntries(const Layout &layout) const;
    bool sameEntry(const Entry &a, const std::vector<std::string> &namesA, const Entry &b,
                   const std::vector<std::string> &namesB) const;

    const ProxiesSnapshot &m_snapshot;
    const ProxyCardTable &m_table;
    Layout m_layout;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_groupNames;
    std::vector<double> m_headerOffsets;
    std::vector<double> m_starts;
    std::vector<int> m_ordinals;
    std::vector<int> m_headerEntries;
    int m_revision = 0;
    // Entry index of each group's first row, per group (-1 when folded).
    std::vector<int> m_firstRow;
    double m_contentExtent = 0;
};
