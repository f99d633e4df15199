#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The top-level pages' labels as rows the home page's views follow. A new set of labels is
// applied row by row (labels that went are removed, new ones inserted, moved ones moved), so the
// pages of the labels that stay are kept with what their navigators hold: a tab appearing or
// going never closes the sub-pages open over another one.
class NavigationLabelsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell's navigation labels")

public:
    enum Role { LabelRole = Qt::UserRole + 1 };

    explicit NavigationLabelsModel(const QStringList &labels, QObject *parent = nullptr);

    const QStringList &labels() const { return m_labels; }
    void setLabels(const QStringList &labels);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QStringList m_labels;
};
