#pragma once

#include <optional>
#include <string>
#include <variant>

#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <qcoro/qcorotask.h>

#include "common/completer.h"
#include "common/scheduler.h"
#include "models/core_messages.h"
#include "models/result.h"

// Waits at most `limit` for the future of the attached socket; nothing when none came in time.
QCoro::Task<std::optional<QPointer<QTcpSocket>>> waitForSocket(Future<QPointer<QTcpSocket>> socket, Millis limit);

// The JSON kind a call expects in the "data" of its answer; an answer of another kind is dropped
// and the caller ends with its default.
enum class AnswerKind { any, boolean, text, object };

// One method per core call. Each encodes its argument, chooses the time-out, waits for the core
// and replaces a missing answer by the call's default, so no call fails because the core is
// absent, slow or gone. Calls whose answer decides whether an operation succeeded (validation,
// setup, getConfig, configuration and provider updates, deletion) answer a missing reply with the
// error "Core did not answer <method>": a core that never answered has not accepted anything.
class CoreCalls
{
public:
    static constexpr Millis kSocketWait{10000};
    static constexpr Millis kInitTimeout{5000};
    static constexpr Millis kIsInitTimeout{3000};
    static constexpr Millis kDelayTimeout{6000};
    static constexpr int kDelayTestTimeoutMs = 5000;
    static constexpr const char *kProxyChangeUnconfirmed = "Core did not confirm proxy change";

    virtual ~CoreCalls() = default;

    // Completes once a core socket is attached (a fresh one replaces it when the socket goes).
    virtual Future<QPointer<QTcpSocket>> socketFuture() const = 0;
    // Sends one request over the attached channel: the answer, or nothing.
    virtual QCoro::Task<std::optional<ActionResult>> invokeAttached(ActionMethod method, Json data, Millis timeout,
                                                                    AnswerKind kind) = 0;

    // Waits at most 10 s for a core, then sends; nothing when no core came or no answer did.
    QCoro::Task<std::optional<ActionResult>> invokeCall(ActionMethod method, Json data, Millis timeout,
                                                        AnswerKind kind);

    // The answer's value as its caller reads it: the Result of "getConfig", the data otherwise.
    static std::variant<Json, Result<Json>> parasResult(const ActionResult &result);
    static bool hasKind(const ActionResult &result, AnswerKind kind);
    static std::string noAnswerText(ActionMethod method);

    QCoro::Task<bool> init(InitParams params);
    QCoro::Task<bool> isInit();
    QCoro::Task<bool> forceGc();
    QCoro::Task<std::string> validateConfig(QString path);
    QCoro::Task<std::string> updateConfig(UpdateParams params);
    QCoro::Task<Result<Json>> getConfig(QString path);
    // The groups-and-proxies object; an empty ProxiesData form when the core does not answer.
    QCoro::Task<Json> getProxies();
    QCoro::Task<std::string> changeProxy(ChangeProxyParams params);
    QCoro::Task<std::string> getTraffic(bool onlyStatisticsProxy);
    QCoro::Task<std::string> getTotalTraffic(bool onlyStatisticsProxy);
    QCoro::Task<void> resetTraffic();
    QCoro::Task<std::string> asyncTestDelay(std::string testUrl, std::string proxyName);
    QCoro::Task<bool> closeConnections();
    QCoro::Task<bool> resetConnections();
    QCoro::Task<std::string> getExternalProviders();
    QCoro::Task<std::string> getExternalProvider(std::string name);
    QCoro::Task<std::string> updateExternalProvider(std::string name);
    QCoro::Task<std::string> sideLoadExternalProvider(std::string providerName, std::string data);
    QCoro::Task<void> startLog();
    QCoro::Task<void> stopLog();
    QCoro::Task<bool> startListener();
    QCoro::Task<bool> stopListener();
    QCoro::Task<std::string> getMemory();
    QCoro::Task<bool> crash();
    QCoro::Task<std::string> setupConfig(SetupParams params);
    QCoro::Task<std::string> deleteFile(QString path);

private:
    QCoro::Task<bool> boolCall(ActionMethod method, Millis timeout = Millis(15000));
    QCoro::Task<std::string> textCall(ActionMethod method, Json data, std::string fallback);
};
