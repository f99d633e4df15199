#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/common_print.h"
#include "common/scheduler.h"
#include "core/core_event_listener.h"
#include "core/core_event_hub.h"
#include "core/core_channel.h"
#include "support/async_test.h"
#include "support/standin_core.h"

// Records every event it receives.
struct RecordingListener : CoreEventListener
{
    std::vector<Log> logs;
    std::vector<Delay> delays;
    std::vector<TrackerInfo> requests;
    std::vector<std::string> loaded;
    std::vector<std::string> crashes;

    QCoro::Task<void> onLog(Log log) override
    {
        logs.push_back(std::move(log));
        co_return;
    }
    QCoro::Task<void> onDelay(Delay delay) override
    {
        delays.push_back(std::move(delay));
        co_return;
    }
    QCoro::Task<void> onRequest(TrackerInfo connection) override
    {
        requests.push_back(std::move(connection));
        co_return;
    }
    QCoro::Task<void> onLoaded(std::string name) override
    {
        loaded.push_back(std::move(name));
        co_return;
    }
    QCoro::Task<void> onCrash(std::string message) override
    {
        crashes.push_back(std::move(message));
        co_return;
    }
};

inline bool processAlive(qint64 pid)
{
    // A reaped child leaves no /proc entry; a zombie would still show "Z".
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 2 && fields[2] != "Z";
}

// A service of its own per test, on virtual time, with its own event manager and a debug sink.
class CoreChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qunsetenv("VANTOR_STANDIN_MODE");
        qunsetenv("VANTOR_STANDIN_STDERR_LINES");
        m_previousSink = commonPrint().setSink([this](const std::string &line) { debugLines.push_back(line); });
        events.addListener(&listener);
    }

    void TearDown() override
    {
        if (service) {
            runTask(service->shutdown(false));
            service.reset();
        }
        events.removeListener(&listener);
        commonPrint().setSink(m_previousSink);
        qunsetenv("VANTOR_STANDIN_MODE");
    }

    CoreChannel &makeService(CoreChannel::Dependencies deps = {})
    {
        if (!deps.corePath)
            deps.corePath = [] { return standinCorePath(); };
        deps.events = &events;
        service = std::make_unique<CoreChannel>(std::move(deps));
        return *service;
    }

    static void setModes(const std::vector<std::string> &modes)
    {
        std::string joined;
        for (const auto &mode : modes)
            joined += mode + "\n";
        qputenv("VANTOR_STANDIN_MODE", QByteArray::fromStdString(joined));
    }

    // Starts the stand-in and waits for its connection.
    void startCore()
    {
        if (!service)
            makeService();
        ASSERT_EQ(runTask(service->preload()), "");
    }

    std::size_t countDebug(const std::string &prefix) const
    {
        std::size_t n = 0;
        for (const auto &line : debugLines)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }

    // Lets queued work (event deliveries, socket reads) run for a short real moment.
    static void settle(int ms = 100)
    {
        waitUntil([] { return false; }, std::chrono::milliseconds(ms));
    }

    ScopedVirtualScheduler clock;
    CoreEventHub events;
    RecordingListener listener;
    std::unique_ptr<CoreChannel> service;
    std::vector<std::string> debugLines;

private:
    CommonPrint::Sink m_previousSink;
};
