#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include "models/core_messages.h"
#include "models/view_records.h"
#include "plugins/picker.h"
#include "state/state.h"

class AppController;
class CoreClient;

// The providers page: the core's proxy and rule providers, the update of one or all of them and
// the upload of a local file as a provider's content.
//
// An upload is checked before anything is written: the provider's path must resolve inside the
// profile's providers folder, the content must be UTF-8, and the core must accept it. Only then is
// the file replaced, atomically, so a refused content leaves the old file as it was.
class ProvidersLogic : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList proxyProviders READ proxyProviders NOTIFY providersChanged)
    Q_PROPERTY(QVariantList ruleProviders READ ruleProviders NOTIFY providersChanged)

public:
    struct Dependencies
    {
        // The core's side of an upload: "" when it accepts the content, else its error text.
        std::function<QCoro::Task<std::string>(std::string content, std::string providerName)> sideLoad;
        // The provider as the core reports it now (nothing when the answer is unusable).
        std::function<QCoro::Task<std::optional<ExternalProvider>>(std::string name)> readBack;
        // One file and its bytes, nothing when cancelled.
        std::function<QCoro::Task<std::optional<PickedFile>>()> pickFile;
        // The current profile's providers folder.
        std::function<QCoro::Task<QString>()> providersFolder;
        // The results dialog of an update of all providers.
        std::function<void(std::vector<UpdatingMessage>)> showResults;
    };

    ProvidersLogic(state::ProviderContainer &container, AppController &controller, Dependencies dependencies,
                   QObject *parent = nullptr);
    ~ProvidersLogic() override;

    QVariantList proxyProviders() const { return listOf("Proxy"); }
    QVariantList ruleProviders() const { return listOf("Rule"); }

    Q_INVOKABLE void updateProvider(const QString &name);
    Q_INVOKABLE void updateAll();
    Q_INVOKABLE void upload(const QString &name);

    QCoro::Task<void> runUpdate(std::string name);
    QCoro::Task<void> runUpdateAll();
    QCoro::Task<void> runUpload(std::string name);

    // The application's wiring: the run's core client (none: its calls fail), the picker, the
    // screens' dialog of the results (none: they are not shown), the running controller's current
    // profile.
    static Dependencies applicationDependencies(AppController &controller, CoreClient *core,
                                                std::function<void(std::vector<UpdatingMessage>)> showResults);

signals:
    void providersChanged();

private:
    QVariantList listOf(const std::string &type) const;
    std::optional<ExternalProvider> find(const std::string &name) const;
    QCoro::Task<void> uploadChecked(std::string name);
    void watchUpdatingFlags();

    state::ProviderContainer &m_container;
    AppController &m_controller;
    Dependencies m_deps;
    std::vector<ExternalProvider> m_providers;
    std::vector<state::Subscription> m_flagSubscriptions;
    state::Subscription m_providersSubscription;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
