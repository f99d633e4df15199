/*
 * Shows the entries and selection held by a ListEditLogic as rows for QML. Edits go to m_state
 * first or inside a model change, and the views then learn of them in one of three ways: a reset
 * when the entries are replaced, changed roles when only the selection differs, or a row move.
 * stateChanged() follows each of them, since the properties for count, selection and results all
 * share it.
 */
#include "widgets/qml/list_edit_model.h"

ListEditModel::ListEditModel(QObject *parent) : QAbstractListModel(parent) {}

// The list is flat, so a valid parent, which is a row, has no children.
int ListEditModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant ListEditModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const auto &entry = m_state.entries()[static_cast<std::size_t>(index.row())];
    switch (role) {
    case KeyRole: return QString::fromStdString(entry.key);
    case ValueRole: return QString::fromStdString(entry.value);
    case SelectedRole: return m_state.selection().count(entry.key) > 0;
    // Worked out from the position, not stored, so a change of order can alter it for rows that
    // were not dragged.
    case FirstRole: return index.row() == 0;
    case LastRole: return index.row() == count() - 1;
    default: return {};
    }
}

QHash<int, QByteArray> ListEditModel::roleNames() const
{
    return {{KeyRole, "key"}, {ValueRole, "value"}, {SelectedRole, "selected"}, {FirstRole, "first"}, {LastRole, "last"}};
}

// Makes views rebuild their rows, as the edit may have changed how many there are.
void ListEditModel::replaced()
{
    beginResetModel();
    endResetModel();
    emit stateChanged();
}

void ListEditModel::setItems(const QStringList &items)
{
    std::vector<std::string> list;
    for (const auto &item : items)
        list.push_back(item.toStdString());
    beginResetModel();
    m_state = ListEditLogic::forList(list);
    endResetModel();
    emit stateChanged();
}

void ListEditModel::setEntries(const QVariantList &entries)
{
    std::vector<std::pair<std::string, std::string>> list;
    for (const auto &e : entries) {
        const QVariantMap m = e.toMap();
        list.emplace_back(m.value(QStringLiteral("key")).toString().toStdString(),
                          m.value(QStringLiteral("value")).toString().toStdString());
    }
    beginResetModel();
    m_state = ListEditLogic::forMap(list);
    endResetModel();
    emit stateChanged();
}

void ListEditModel::rolesChanged(const QList<int> &roles)
{
    // An empty list has no first and last index to report, but the properties may still have
    // changed.
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), roles);
    emit stateChanged();
}

// Selection changes repaint the rows in place: the check box that asked is still in its handler.
void ListEditModel::toggleSelected(const QString &key)
{
    m_state.toggleSelected(key.toStdString());
    rolesChanged({SelectedRole});
}

void ListEditModel::selectAll()
{
    m_state.selectAll();
    rolesChanged({SelectedRole});
}

void ListEditModel::deleteSelected()
{
    m_state.deleteSelected();
    replaced();
}

void ListEditModel::reset()
{
    m_state.reset();
    replaced();
}

// A move, not a reset: the dropped row's handler is still running. Qt's destination index has
// the same convention as a drop (an index in the list before the move).
void ListEditModel::reorder(int oldIndex, int newIndex)
{
    // newIndex may equal count(), which is a drop behind the last row.
    if (oldIndex < 0 || oldIndex >= count() || newIndex < 0 || newIndex > count())
        return;
    // Row 2 dropped at 2 or 3 stays where it is. Qt refuses such a move in beginMoveRows, and
    // endMoveRows must not follow a refusal.
    if (newIndex == oldIndex || newIndex == oldIndex + 1)
        return;
    // With rows A, B, C, the indexes 0 and 2 announce the order B, A, C: the destination counts
    // the moved row too.
    beginMoveRows({}, oldIndex, oldIndex, {}, newIndex);
    m_state.reorder(oldIndex, newIndex);
    endMoveRows();
    // Refreshed for the whole list, since the move may have put another row at either end.
    rolesChanged({FirstRole, LastRole});
}

bool ListEditModel::backClearsSelection()
{
    const bool cleared = m_state.backClearsSelection();
    if (cleared)
        rolesChanged({SelectedRole});
    return cleared;
}

QString ListEditModel::uniqueKeyError(const QString &text, const QVariant &editing) const
{
    std::optional<std::string> edited;
    // Undefined and null both leave `edited` empty, which stands for a new entry; an empty text
    // still counts as a key.
    if (editing.isValid() && !editing.isNull())
        edited = editing.toString().toStdString();
    return QString::fromStdString(m_state.uniqueKeyError(text.toStdString(), edited).value_or(""));
}

void ListEditModel::addOrEdit(const QVariant &editing, const QString &key, const QString &value)
{
    std::optional<std::string> edited;
    if (editing.isValid() && !editing.isNull())
        edited = editing.toString().toStdString();
    // The same reading of `editing` as in uniqueKeyError(), so the check and the edit agree on
    // which entry is meant.
    m_state.addOrEdit(edited, key.toStdString(), value.toStdString());
    replaced();
}

QString ListEditModel::valueOf(const QString &key) const
{
    const std::string wanted = key.toStdString();
    for (const auto &entry : m_state.entries())
        if (entry.key == wanted)
            return QString::fromStdString(entry.value);
    return {};
}

QStringList ListEditModel::listResult() const
{
    QStringList out;
    for (const auto &k : m_state.listResult())
        out << QString::fromStdString(k);
    return out;
}

QVariantList ListEditModel::mapResult() const
{
    // A list of small maps keeps the entries in order; a single QVariantMap would sort them by
    // key.
    QVariantList out;
    for (const auto &[k, v] : m_state.mapResult())
        out << QVariantMap{{QStringLiteral("key"), QString::fromStdString(k)}, {QStringLiteral("value"), QString::fromStdString(v)}};
    return out;
}
