#pragma once

#include <vector>

#include <QAbstractListModel>

#include "views/proxies/proxy_card_table.h"

class ProxiesListModel;

// A fixed set of delegate places for one kind of entry of the list layout: group headers or
// proxy cards. The header or card with ordinal n (the group's index; the row's index among all
// rows x columns + column) lies on place n modulo the number of places. The entries in view have
// consecutive ordinals, so with at least as many places as can be in view no two share a place,
// and a scroll step re-fills only the places whose entries came into view: each delegate lives
// for good and changes only what its new entry shows, and a place with nothing in view hides.
class ProxiesPlaceModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Kind { header, card };
    enum Role {
        ShownRole = Qt::UserRole + 1,
        TopRole,
        ColumnRole,
        RowEndRole,
        GroupNameRole,
        GroupTypeRole,
        GroupIconRole,
        SelectedNameRole,
        UnfoldedRole,
        // The card's fields (ProxyCardField order), for card places.
        CardFieldRole,
    };
    static constexpr int cardRole(ProxyCardField field) { return CardFieldRole + int(field); }

    ProxiesPlaceModel(Kind kind, const ProxiesListModel &list, QObject *parent = nullptr);

    // At least that many places (their number never shrinks, so a resize keeps every delegate).
    void reserve(int places);
    // Shows the entries of that kind in [first, last] (entry indices of the list model).
    void place(int first, int last);
    // The list's entries were rebuilt: every place reads its entry afresh at the next place().
    void forget();
    // The list model repainted the entries [first, last].
    void entriesChanged(int first, int last);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Place
    {
        int entry = -1;
        int column = 0;
        bool shown = false;
    };
    void paint(int place, const QList<int> &roles);

    Kind m_kind;
    const ProxiesListModel &m_list;
    std::vector<Place> m_places;
    // Per place, what the current window puts there (reused between steps).
    std::vector<Place> m_wanted;
};
