/*
 * Serves one group's proxies as a flat list, joining each proxy's own fields from the snapshot
 * with its card's view from the table. Both are held by reference, so they must outlive the model.
 * The row count is cached in reset, which therefore has to run whenever the group's place or proxy
 * list changes.
 */
#include "views/proxies/proxy_grid_model.h"

ProxyGridModel::ProxyGridModel(std::string groupName, const ProxiesSnapshot &snapshot, const ProxyCardTable &table,
                               QObject *parent)
    : QAbstractListModel(parent), m_groupName(std::move(groupName)), m_snapshot(snapshot), m_table(table)
{
}

void ProxyGridModel::reset(int groupIndex)
{
    beginResetModel();
    m_groupIndex = groupIndex;
    // Index and count change together inside the reset, so views never pair the new group with the
    // old count.
    m_count = groupIndex < 0 ? 0 : int(m_snapshot.shown[std::size_t(groupIndex)].all.size());
    endResetModel();
    emit countChanged();
}

void ProxyGridModel::cardsChanged(const std::vector<int> &proxies)
{
    // What a card's view holds (ProxyCardView); its proxy's own fields stay.
    static const QList<int> roles{cardRole(ProxyCardField::desc), cardRole(ProxyCardField::delayText),
                                  cardRole(ProxyCardField::delayTone), cardRole(ProxyCardField::selected),
                                  cardRole(ProxyCardField::marked)};
    for (const int p : proxies)
        if (p < m_count)
            emit dataChanged(index(p), index(p), roles);
}

int ProxyGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant ProxyGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_count || m_groupIndex < 0)
        return {};
    // An unknown role yields an empty value.
    const auto field = ProxyCardTable::fieldOfRole(role, cardRole(ProxyCardField::name));
    if (!field)
        return {};
    return ProxyCardTable::field(*field, &m_snapshot.shown[std::size_t(m_groupIndex)].all[std::size_t(index.row())],
                                 &m_table.view(m_groupIndex, index.row()));
}

QHash<int, QByteArray> ProxyGridModel::roleNames() const
{
    QHash<int, QByteArray> roles;
    ProxyCardTable::addFieldRoles(roles, cardRole(ProxyCardField::name));
    return roles;
}
