#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "widgets/list_edit_logic.h"

// The working copy of ListInputPage (texts) or MapInputPage (ordered key/value entries), with
// the page's selection. Set `items` (list page) or `entries` (map page) once.
class ListEditModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList items WRITE setItems READ listResult NOTIFY stateChanged)
    Q_PROPERTY(QVariantList entries WRITE setEntries READ mapResult NOTIFY stateChanged)
    Q_PROPERTY(bool mapMode READ mapMode NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY stateChanged)
    Q_PROPERTY(bool changed READ changed NOTIFY stateChanged)

public:
    enum Role { KeyRole = Qt::UserRole + 1, ValueRole, SelectedRole, FirstRole, LastRole };

    explicit ListEditModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setItems(const QStringList &items);
    void setEntries(const QVariantList &entries);
    bool mapMode() const { return m_state.mode() == ListEditLogic::Mode::map; }
    int count() const { return static_cast<int>(m_state.entries().size()); }
    int selectionCount() const { return static_cast<int>(m_state.selection().size()); }
    bool changed() const { return m_state.changed(); }

    Q_INVOKABLE void toggleSelected(const QString &key);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void reorder(int oldIndex, int newIndex);
    // True when the back action only cleared the selection.
    Q_INVOKABLE bool backClearsSelection();
    // "" when `text` may be used as a key (list: the value), else "Current ... already exists".
    Q_INVOKABLE QString uniqueKeyError(const QString &text, const QVariant &editing) const;
    // Adds at the end (editing undefined) or replaces the first entry whose key is `editing`.
    Q_INVOKABLE void addOrEdit(const QVariant &editing, const QString &key, const QString &value = QString());
    // The value of the first entry with the key ("" when there is none).
    Q_INVOKABLE QString valueOf(const QString &key) const;
    Q_INVOKABLE QStringList listResult() const;
    Q_INVOKABLE QVariantList mapResult() const;

    // A row asks its page to edit it (rows cannot reach the page directly).
    Q_INVOKABLE void requestEdit(const QString &key) { emit editRequested(key); }

signals:
    void stateChanged();
    void editRequested(const QString &key);

private:
    void replaced();
    void rolesChanged(const QList<int> &roles);

    ListEditLogic m_state = ListEditLogic::forList({});
};
