/*
 * Maps the entries in view onto a fixed ring of delegate places and signals which places must be
 * read again. place() works out what each place should hold and compares that with m_places;
 * paint() announces the differences, and data() answers from the list model through the entry
 * index stored in the place. Those indices go stale when the list is rebuilt, so forget() has to
 * run before the next place(). A hidden place keeps its entry, so the same entry can return with a
 * change of one role.
 */
#include "views/proxies/proxies_place_model.h"

#include <algorithm>

#include "views/proxies/proxies_list_model.h"

ProxiesPlaceModel::ProxiesPlaceModel(Kind kind, const ProxiesListModel &list, QObject *parent)
    : QAbstractListModel(parent), m_kind(kind), m_list(list)
{
}

void ProxiesPlaceModel::reserve(int places)
{
    const int now = int(m_places.size());
    if (places <= now)
        return;
    // Only the added rows are announced: growing from 4 to 6 places inserts rows 4 to 5, and the
    // existing delegates stay.
    beginInsertRows({}, now, places - 1);
    m_places.resize(std::size_t(places));
    endInsertRows();
    // Ordinals map to other places now.
    forget();
}

void ProxiesPlaceModel::forget()
{
    // Nothing is signalled here and the shown flag stays. Since -1 equals no wanted entry, the
    // next place() fully repaints each place it fills and hides the shown ones it does not.
    for (Place &place : m_places)
        place.entry = -1;
}

void ProxiesPlaceModel::place(int first, int last)
{
    const int count = int(m_places.size());
    // The ordinals below are taken modulo count, so zero places must leave here.
    if (count == 0)
        return;
    m_wanted.assign(m_places.size(), Place{});
    const auto &entries = m_list.entries();
    const int columns = std::max(1, m_list.columns());
    // An empty list makes last -1: the loop is skipped and the comparison below hides whatever was
    // shown.
    last = std::min(last, int(entries.size()) - 1);
    for (int e = std::max(0, first); e <= last; ++e) {
        const auto &entry = entries[std::size_t(e)];
        if (m_kind == Kind::header && entry.kind == ProxiesListModel::Kind::header) {
            m_wanted[std::size_t(m_list.ordinal(e) % count)] = Place{e, 0, true};
        } else if (m_kind == Kind::card && entry.kind == ProxiesListModel::Kind::row) {
            // With 8 places and 3 columns, the row with ordinal 4 covers card ordinals 12, 13 and
            // 14 and takes places 4, 5 and 6. A row with fewer cards leaves its remaining ordinals
            // unused, and no later card moves up into them.
            for (int column = 0; column < entry.count; ++column)
                m_wanted[std::size_t((m_list.ordinal(e) * columns + column) % count)] = Place{e, column, true};
        }
    }
    static const QList<int> shownOnly{ShownRole};
    for (int i = 0; i < count; ++i) {
        Place &now = m_places[std::size_t(i)];
        const Place &wanted = m_wanted[std::size_t(i)];
        if (!wanted.shown) {
            if (now.shown) {
                now.shown = false;
                paint(i, shownOnly);
            }
        } else if (wanted.entry != now.entry || wanted.column != now.column) {
            now = wanted;
            // An empty role list tells the view that every role may have changed.
            paint(i, {});
        } else if (!now.shown) {
            now.shown = true;
            paint(i, shownOnly);
        }
    }
}

void ProxiesPlaceModel::entriesChanged(int first, int last)
{
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        Place &place = m_places[i];
        if (place.entry < first || place.entry > last)
            continue;
        // A shown place is repainted now. A hidden one drops its entry instead, so that its return
        // counts as a new entry and repaints all roles, not just the shown one.
        if (place.shown)
            paint(int(i), {});
        else
            place.entry = -1;
    }
}

void ProxiesPlaceModel::paint(int place, const QList<int> &roles)
{
    const QModelIndex at = index(place);
    emit dataChanged(at, at, roles);
}

int ProxiesPlaceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_places.size());
}

QVariant ProxiesPlaceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_places.size()))
        return {};
    const Place &place = m_places[std::size_t(index.row())];
    // The entry can be -1, or past the end once the list got shorter; both read as no entry.
    const bool valid = place.entry >= 0 && place.entry < m_list.count();
    switch (role) {
    case ShownRole:
        return place.shown && valid;
    case TopRole:
        return valid ? m_list.entryStart(place.entry) : 0.0;
    case ColumnRole:
        return place.column;
    case RowEndRole:
        return valid && place.column == m_list.entries()[std::size_t(place.entry)].count - 1;
    default:
        break;
    }
    if (const auto field = ProxyCardTable::fieldOfRole(role, CardFieldRole))
        return m_list.cardField(valid ? place.entry : -1, place.column, *field);
    static const std::pair<Role, ProxiesListModel::Role> forwarded[] = {
        {GroupNameRole, ProxiesListModel::GroupNameRole},       {GroupTypeRole, ProxiesListModel::GroupTypeRole},
        {GroupIconRole, ProxiesListModel::GroupIconRole},       {SelectedNameRole, ProxiesListModel::SelectedNameRole},
        {UnfoldedRole, ProxiesListModel::UnfoldedRole},
    };
    for (const auto &[own, listRole] : forwarded)
        if (own == role) {
            const QVariant value = valid ? m_list.data(m_list.index(place.entry), listRole) : QVariant();
            if (value.isValid())
                return value;
            // The fallback keeps the role's type, so a delegate's bool or string property never
            // receives an invalid value.
            return role == UnfoldedRole ? QVariant(false) : QVariant(QString());
        }
    return {};
}

QHash<int, QByteArray> ProxiesPlaceModel::roleNames() const
{
    QHash<int, QByteArray> roles{{ShownRole, "shown"},
                                 {TopRole, "entryTop"},
                                 {ColumnRole, "column"},
                                 {RowEndRole, "rowEnd"},
                                 {GroupNameRole, "groupName"},
                                 {GroupTypeRole, "groupType"},
                                 {GroupIconRole, "groupIcon"},
                                 {SelectedNameRole, "selectedName"},
                                 {UnfoldedRole, "unfolded"}};
    ProxyCardTable::addFieldRoles(roles, CardFieldRole);
    return roles;
}
