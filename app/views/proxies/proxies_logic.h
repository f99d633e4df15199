#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "state/state.h"
#include "views/proxies/proxies_list_model.h"
#include "views/proxies/proxies_list_places.h"
#include "views/proxies/proxy_card_table.h"
#include "views/proxies/proxy_grid_model.h"

class AppController;
class DelayTestRunner;

// The proxies page's logic: it follows the groups, selections, delays and style settings in the
// provider layer, keeps the list and grid models up to date (a delay or selection change repaints
// only the cards it concerns, coalesced once per turn of the event loop), and carries the page's
// actions. The QML type is a thin shell over it (ProxiesViewModel).
class ProxiesLogic : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ProxiesListModel *listModel READ listModel CONSTANT)
    Q_PROPERTY(ProxiesListPlaces *listPlaces READ listPlaces CONSTANT)
    Q_PROPERTY(bool tabLayout READ tabLayout NOTIFY styleChanged)
    Q_PROPERTY(QString cardType READ cardType NOTIFY styleChanged)
    Q_PROPERTY(QString iconStyle READ iconStyle NOTIFY styleChanged)
    Q_PROPERTY(QVariantMap style READ style NOTIFY styleChanged)
    Q_PROPERTY(int columns READ columns NOTIFY groupsChanged)
    Q_PROPERTY(double itemHeight READ itemHeight NOTIFY groupsChanged)
    Q_PROPERTY(QStringList groupNames READ groupNames NOTIFY groupsChanged)
    Q_PROPERTY(QStringList groupTypes READ groupTypes NOTIFY groupsChanged)
    Q_PROPERTY(QString currentGroupName READ currentGroupName NOTIFY groupsChanged)
    Q_PROPERTY(bool hasProviders READ hasProviders NOTIFY pageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY pageChanged)
    Q_PROPERTY(bool entryLoadingShown READ entryLoadingShown NOTIFY pageChanged)
    Q_PROPERTY(bool updating READ updating NOTIFY pageChanged)
    Q_PROPERTY(QStringList testingGroups READ testingGroups NOTIFY testingChanged)
    Q_PROPERTY(QString profileKey READ profileKey NOTIFY groupsChanged)
    Q_PROPERTY(bool testAccount READ testAccount NOTIFY groupsChanged)
    Q_PROPERTY(double headerHeight READ headerHeight NOTIFY groupsChanged)

public:
    ProxiesLogic(state::ProviderContainer &container, AppController &controller, DelayTestRunner &runner,
                 QObject *parent = nullptr);
    ~ProxiesLogic() override;

    ProxiesListModel *listModel() { return m_listModel; }
    ProxiesListPlaces *listPlaces() { return m_listPlaces; }
    bool tabLayout() const;
    QString cardType() const;
    QString iconStyle() const;
    QVariantMap style() const;
    int columns() const { return m_layout.columns; }
    double itemHeight() const { return m_listModel->itemHeight(); }
    QStringList groupNames() const;
    QStringList groupTypes() const;
    QString currentGroupName() const { return QString::fromStdString(m_currentGroupName); }
    bool hasProviders() const { return m_hasProviders; }
    bool loading() const { return m_loading; }
    bool entryLoadingShown() const;
    bool updating() const { return m_updating; }
    QStringList testingGroups() const;
    // The current profile's id, "null" without one (keys of stored scroll positions).
    QString profileKey() const { return m_profileKey; }
    bool testAccount() const { return m_testAccount; }
    double headerHeight() const { return m_listModel->headerHeight(); }

    // The one-line heights the layout is measured with (from the theme, at its text scale).
    Q_INVOKABLE void setMetrics(double bodyMedium, double bodySmall, double labelSmall, double titleMedium);
    // The cards of one shown group for the tab layout (owned by this object).
    Q_INVOKABLE ProxyGridModel *gridModel(const QString &groupName);

    // ----- cards
    // A Selector group selects the proxy (debounced); other groups only show why they cannot.
    Q_INVOKABLE void pressCard(const QString &groupName, const QString &proxyName);
    Q_INVOKABLE void testProxy(const QString &groupName, const QString &proxyName);

    // ----- groups
    // A group's latency test; a second press while it runs does nothing. groupTestFinished
    // follows in every case.
    Q_INVOKABLE bool testGroup(const QString &groupName);
    // The tab being viewed: the current group follows it unless the kernel picks the group's member.
    Q_INVOKABLE void viewGroup(const QString &groupName);
    // Where a group's grid scrolls to show its selection (before capping to the grid's extent).
    Q_INVOKABLE double gridLocateTarget(const QString &groupName) const;

    // ----- list layout
    Q_INVOKABLE double groupOffset(const QString &groupName, double maxExtent) const;
    Q_INVOKABLE double listLocateTarget(const QString &groupName, double maxExtent) const;
    // The jump that brings a group's header into view before it folds or unfolds; -1 for none.
    Q_INVOKABLE double foldScrollTarget(const QString &groupName, double position, double viewport, double maxExtent) const;
    Q_INVOKABLE void toggleGroup(const QString &groupName);

    // ----- page
    // Replaces one field of the style settings ("type", "sortType", "layout", "cardType", "iconStyle").
    Q_INVOKABLE void setStyle(const QString &field, const QString &value);
    // Asks, then updates every subscription; nothing while an update started here runs.
    Q_INVOKABLE void updateSubscriptions();
    // The page was displayed (or the application resumed with it shown).
    Q_INVOKABLE void pageDisplayed();

    // Applies what changed now instead of on the next turn (tests, benchmarks).
    void flushNow();
    const ProxiesSnapshot &snapshot() const { return m_snapshot; }
    const ProxyCardTable &table() const { return m_table; }

    // Asks the cloud client to refresh the node-domain map once the page was displayed (the
    // environment sets it; none by default).
    std::function<void()> fetchDdnsAfterDisplayed;

signals:
    void styleChanged();
    void groupsChanged();
    void pageChanged();
    void testingChanged();
    void groupTestFinished(const QString &groupName);

private:
    void scheduleRefresh(bool full);
    void refresh();
    const DelayMap &liveDelays();
    void readPageState();
    void tryFinishEntryLoading();
    QCoro::Task<void> runGroupTest(std::string groupName);
    QCoro::Task<void> runUpdateSubscriptions();
    const Group *shownGroup(const std::string &name) const;

    state::ProviderContainer &m_container;
    AppController &m_controller;
    DelayTestRunner &m_runner;
    ProxiesSnapshot m_snapshot;
    ProxyCardTable m_table;
    ProxiesListModel *m_listModel;
    ProxiesListPlaces *m_listPlaces;
    std::map<std::string, ProxyGridModel *> m_gridModels;
    ProxiesListModel::Layout m_layout;
    ProxyTextMetrics m_metrics;
    std::string m_currentGroupName;
    QString m_profileKey = QStringLiteral("null");
    bool m_testAccount = false;
    std::set<std::string> m_testing;
    bool m_hasProviders = false;
    bool m_loading = false;
    bool m_dashboardReturn = false;
    bool m_entryLoadingDone = false;
    bool m_updating = false;
    bool m_refreshQueued = false;
    bool m_fullRefresh = true;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::vector<state::Subscription> m_subscriptions;
};
