/*
 * Builds each page's logic object from the environment found for the view-model, which becomes its
 * parent. Without a valid environment the pointer stays null. Grid scroll positions live in one
 * static table, so they outlast the view-models.
 */
#include "proxies_view_model.h"

#include <QHash>

#include "views/proxies/proxies_environment.h"

namespace {

QHash<QString, double> &scrollPositions()
{
    static QHash<QString, double> positions;
    return positions;
}

} // namespace

ProxiesViewModel::ProxiesViewModel(QObject *parent) : QObject(parent) {}

void ProxiesViewModel::classBegin()
{
    const ProxiesEnvironment environment = ProxiesEnvironment::of(this);
    if (environment.valid()) {
        // The screen property is constant and sends no change signal, so this must be set before
        // bindings read it.
        m_screen = new ProxiesLogic(*environment.container, *environment.controller, *environment.runner, this);
        m_screen->fetchDdnsAfterDisplayed = environment.fetchDdnsAfterDisplayed;
    }
}

double ProxiesViewModel::storedScroll(const QString &key) const
{
    // A key never stored reads as 0, the top.
    return scrollPositions().value(key, 0.0);
}

void ProxiesViewModel::storeScroll(const QString &key, double position)
{
    scrollPositions().insert(key, position);
}

ProvidersViewModel::ProvidersViewModel(QObject *parent) : QObject(parent) {}

void ProvidersViewModel::classBegin()
{
    const ProxiesEnvironment environment = ProxiesEnvironment::of(this);
    if (environment.valid())
        m_screen = new ProvidersLogic(*environment.container, *environment.controller, environment.providers, this);
}
