/*
 * Keeps a list of labels as model rows and turns a new list into single removals, moves and
 * insertions, so that views keep the rows that stay.
 */
#include "navigation_labels_model.h"

NavigationLabelsModel::NavigationLabelsModel(const QStringList &labels, QObject *parent)
    : QAbstractListModel(parent), m_labels(labels)
{
}

void NavigationLabelsModel::setLabels(const QStringList &labels)
{
    // Runs from the end so that a removal does not shift the rows still to be checked.
    for (int row = int(m_labels.size()) - 1; row >= 0; --row) {
        if (labels.contains(m_labels[row]))
            continue;
        beginRemoveRows({}, row, row);
        m_labels.removeAt(row);
        endRemoveRows();
    }
    for (int row = 0; row < labels.size(); ++row) {
        if (row < m_labels.size() && m_labels[row] == labels[row])
            continue;
        // Rows before this one already match, so the search starts here. From a, b, c to c, a, d:
        // b is removed, c moves from 1 to 0, a matches, and d is not found (-1) and is inserted at
        // 2.
        const int from = int(m_labels.indexOf(labels[row], row));
        if (from > row) {
            beginMoveRows({}, from, from, {}, row);
            m_labels.move(from, row);
            endMoveRows();
        } else {
            beginInsertRows({}, row, row);
            m_labels.insert(row, labels[row]);
            endInsertRows();
        }
    }
    // Left only when the new labels repeat one.
    if (m_labels.size() > labels.size()) {
        // Old a, a, b with new a, b becomes a, b, a after the move, and row 2 is cut here.
        beginRemoveRows({}, int(labels.size()), int(m_labels.size()) - 1);
        m_labels.resize(labels.size());
        endRemoveRows();
    }
}

int NavigationLabelsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_labels.size());
}

QVariant NavigationLabelsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == LabelRole || role == Qt::DisplayRole)
        return m_labels[index.row()];
    return {};
}

QHash<int, QByteArray> NavigationLabelsModel::roleNames() const
{
    return {{LabelRole, "label"}};
}
