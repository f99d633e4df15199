#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqml.h>

#include "views/proxies/providers_logic.h"
#include "views/proxies/proxies_list_model.h"
#include "views/proxies/proxies_logic.h"
#include "views/proxies/proxy_grid_model.h"

// The plain types as QML sees them (created in C++ only).
struct ProxiesLogicForeign
{
    Q_GADGET
    QML_FOREIGN(ProxiesLogic)
    QML_ANONYMOUS
};
struct ProxiesListModelForeign
{
    Q_GADGET
    QML_FOREIGN(ProxiesListModel)
    QML_ANONYMOUS
};
struct ProxiesListPlacesForeign
{
    Q_GADGET
    QML_FOREIGN(ProxiesListPlaces)
    QML_ANONYMOUS
};
struct ProxiesPlaceModelForeign
{
    Q_GADGET
    QML_FOREIGN(ProxiesPlaceModel)
    QML_ANONYMOUS
};
struct ProxyGridModelForeign
{
    Q_GADGET
    QML_FOREIGN(ProxyGridModel)
    QML_ANONYMOUS
};
struct ProvidersLogicForeign
{
    Q_GADGET
    QML_FOREIGN(ProvidersLogic)
    QML_ANONYMOUS
};

// The proxies page's view-model: the page logic on the running application of its engine (or the
// environment a test installed), built when QML begins the view-model (classBegin, before any
// binding reads it); null without one, and the page then shows only its frame.
class ProxiesViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(ProxiesLogic *screen READ screen CONSTANT)

public:
    explicit ProxiesViewModel(QObject *parent = nullptr);
    void classBegin() override;
    void componentComplete() override {}
    ProxiesLogic *screen() const { return m_screen; }

    // Process-wide scroll positions of the tab layout's grids, by profile and group.
    Q_INVOKABLE double storedScroll(const QString &key) const;
    Q_INVOKABLE void storeScroll(const QString &key, double position);

private:
    ProxiesLogic *m_screen = nullptr;
};

// The providers page's view-model, built as the proxies page's.
class ProvidersViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(ProvidersLogic *screen READ screen CONSTANT)

public:
    explicit ProvidersViewModel(QObject *parent = nullptr);
    void classBegin() override;
    void componentComplete() override {}
    ProvidersLogic *screen() const { return m_screen; }

private:
    ProvidersLogic *m_screen = nullptr;
};
