#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include "support/async_test.h"
#include "common/debouncer.h"
#include "controller/core_app_fixture.h"
#include "controller/channel_core_gateway.h"
#include "controller/provider_stores.h"
#include "core/core_client.h"
#include "core/core_event_hub.h"
#include "core/core_channel.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "profile/profile_storage.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "support/subscription_profile.h"
#include "support/test_ports.h"

namespace proxies_test {

// The real core channel, recording when each latency request starts and ends and how often the
// core was started.
class RecordingCoreControl final : public ChannelCoreGateway
{
public:
    using ChannelCoreGateway::ChannelCoreGateway;

    struct DelayCall
    {
        std::string name;
        // Results that had come back when this request started.
        int finishedBefore = 0;
        // What the delay store held for the name when the request started.
        std::optional<std::int64_t> storedAtStart;
        bool storedAtStartPresent = false;
        // Whether the store held anything for `probe` at that moment.
        bool probeStored = false;
    };

    QCoro::Task<std::string> preload() override
    {
        ++preloads;
        return ChannelCoreGateway::preload();
    }

    QCoro::Task<Delay> getDelay(std::string testUrl, std::string proxyName) override
    {
        DelayCall call;
        call.name = proxyName;
        call.finishedBefore = finished;
        if (container) {
            const DelayMap delays = container->read(delayDataSourceProvider);
            if (auto byUrl = delays.find(testUrl); byUrl != delays.end())
                if (auto it = byUrl->second.find(proxyName); it != byUrl->second.end()) {
                    call.storedAtStartPresent = true;
                    call.storedAtStart = it->second;
                }
            for (const auto &[url, byName] : delays)
                call.probeStored = call.probeStored || byName.count(probe) > 0;
        }
        calls.push_back(call);
        Delay result = co_await ChannelCoreGateway::getDelay(testUrl, proxyName);
        ++finished;
        co_return result;
    }

    state::ProviderContainer *container = nullptr;
    std::string probe;
    int preloads = 0;
    int finished = 0;
    std::vector<DelayCall> calls;
};

// Loopback nodes: listeners that accept and drop every connection.
class LoopbackNodes
{
public:
    explicit LoopbackNodes(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto server = std::make_unique<QTcpServer>();
            server->setMaxPendingConnections(1000);
            server->listen(QHostAddress::LocalHost, 0);
            QObject::connect(server.get(), &QTcpServer::newConnection, server.get(), [s = server.get()] {
                while (QTcpSocket *socket = s->nextPendingConnection()) {
                    socket->abort();
                    socket->deleteLater();
                }
            });
            ports.push_back(server->serverPort());
            servers.push_back(std::move(server));
        }
    }

    // Ports nothing listens on: a connect is refused at once.
    static std::vector<int> closedPorts(int count)
    {
        std::vector<int> result;
        for (int i = 0; i < count; ++i)
            result.push_back(freePort());
        return result;
    }

    std::vector<int> ports;
    std::vector<std::unique_ptr<QTcpServer>> servers;
};

// The controller on the application's providers, a real database file and the real stand-in
// core, with the profile applied (tests and benchmarks share it; failures throw).
struct CoreFixture : CoreAppFixture
{
    std::shared_ptr<RecordingCoreControl> core;

    explicit CoreFixture(const std::string &document)
        : CoreAppFixture(document, [](CoreClient &channel, AppPath &paths) {
              return std::make_shared<RecordingCoreControl>(channel, paths);
          })
    {
        core = std::static_pointer_cast<RecordingCoreControl>(coreControl);
        core->container = container.get();
    }

    // Starts the core and applies the profile, as the application does at start-up.
    void startCore()
    {
        const std::string started = runTask(core->preload());
        if (!started.empty())
            throw std::runtime_error("the core did not start: " + started);
        stores.runState->setCoreStatus(CoreStatus::connected);
        if (!drive(controller->coreLifecycle().initCore()))
            throw std::runtime_error("the core did not initialise");
        drive(controller->applyProfile(true));
        if (!global->notices.empty())
            throw std::runtime_error("applying the profile failed: " + global->notices.front());
        core->preloads = 0;
        core->calls.clear();
        core->finished = 0;
    }

    // Real waits for the core and the nodes. The application's clock follows the real one (never
    // ahead of it, so no time-out of a core call fires before the core could answer); waits the
    // test is about are moved on explicitly with `time->advance`.
    template<typename T>
    T drive(QCoro::Task<T> &&task)
    {
        QElapsedTimer real;
        real.start();
        qint64 last = 0;
        return driveTask(std::move(task), [&] {
            if (real.elapsed() > 90000)
                throw std::runtime_error("task did not finish");
            waitForEvents(std::chrono::milliseconds(5));
            followRealTime(real, last);
        });
    }

    // Turns the event loop until the condition holds, the clock following the real one.
    bool driveUntil(const std::function<bool()> &condition, qint64 limitMs = 60000)
    {
        QElapsedTimer real;
        real.start();
        qint64 last = 0;
        for (;;) {
            if (real.elapsed() > limitMs)
                return false;
            waitForEvents(std::chrono::milliseconds(5));
            // Checked before the clock moves: a timer started in this turn is due in full.
            if (condition())
                return true;
            followRealTime(real, last);
        }
    }

    void followRealTime(const QElapsedTimer &real, qint64 &last)
    {
        const qint64 now = real.elapsed();
        if (now > last) {
            time->advance(Millis(now - last));
            last = now;
        }
    }

    std::optional<std::int64_t> delayOf(const std::string &url, const std::string &name)
    {
        const DelayMap delays = container->read(delayDataSourceProvider);
        auto byUrl = delays.find(url);
        if (byUrl == delays.end())
            return std::nullopt;
        auto it = byUrl->second.find(name);
        return it == byUrl->second.end() ? std::nullopt : it->second;
    }

    std::optional<Group> group(const std::string &name)
    {
        container->flush();
        return GroupsExt::getGroup(container->read(groupsProvider), name);
    }
};

} // namespace proxies_test
