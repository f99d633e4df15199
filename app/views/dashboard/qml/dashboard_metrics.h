#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Sizes and formats the dashboard's QML shares (singleton `Dashboard`).
class DashboardMetrics : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Dashboard)
    QML_SINGLETON

public:
    static DashboardMetrics *instance();
    static DashboardMetrics *create(QQmlEngine *, QJSEngine *);

    // Height of a card spanning `rows` grid rows at the theme's text scale.
    Q_INVOKABLE double widgetHeight(int rows) const;
    // Columns of the grid a card takes, by its stored name (an unknown name: the narrow span).
    Q_INVOKABLE int columnSpan(const QString &widget) const;
    // Grid spacing at the theme's text scale.
    Q_INVOKABLE double spacing() const;
    // {value, unit} of a byte count.
    Q_INVOKABLE QVariantMap traffic(double bytes) const;
    // The traffic donut's segment colours: the containers blended darker for the theme's brightness
    // (arguments only make bindings follow theme changes).
    Q_INVOKABLE QColor darkenedPrimaryContainer(const QColor &primaryContainer, bool dark) const;
    Q_INVOKABLE QColor darkenedSecondaryContainer(const QColor &secondaryContainer, bool dark) const;

private:
    explicit DashboardMetrics(QObject *parent = nullptr);
};
