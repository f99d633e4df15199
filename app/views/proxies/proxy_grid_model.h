#pragma once

#include <string>
#include <vector>

#include <QAbstractListModel>

#include "views/proxies/proxy_card_table.h"

// The cards of one group for the tab layout's grid: one row per proxy, so a new latency result
// or selection repaints exactly the cards it concerns.
class ProxyGridModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString groupName READ groupName CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // The card's fields (ProxyCardField order).
    static constexpr int cardRole(ProxyCardField field) { return Qt::UserRole + 1 + int(field); }

    ProxyGridModel(std::string groupName, const ProxiesSnapshot &snapshot, const ProxyCardTable &table,
                   QObject *parent = nullptr);

    // The group's place among the shown groups changed or its proxies did (-1: not shown).
    void reset(int groupIndex);
    void cardsChanged(const std::vector<int> &proxies);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString groupName() const { return QString::fromStdString(m_groupName); }
    int groupIndex() const { return m_groupIndex; }
    int count() const { return rowCount(); }

signals:
    void countChanged();

private:
    std::string m_groupName;
    const ProxiesSnapshot &m_snapshot;
    const ProxyCardTable &m_table;
    int m_groupIndex = -1;
    int m_count = 0;
};
