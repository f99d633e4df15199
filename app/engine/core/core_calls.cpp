/*
 * Turns typed core operations into requests and their answers back into plain values. Most methods
 * go through boolCall or textCall, the rest straight to invokeCall, which waits for a core if none
 * is attached and then hands the request to the virtual invokeAttached. A missing answer comes
 * back as an empty optional, and each method that returns a value replaces it with its own
 * default. Arguments travel either as bare values or as JSON text, depending on the method.
 */
#include "core_calls.h"

#include "common/common_print.h"
#include "common/future_ext.h"

namespace {
// boolCall's default argument in the header repeats this value, so the two must be changed
// together.
constexpr Millis kCallTimeout{15000};

std::string methodName(ActionMethod method)
{
    return std::string(enumName(method));
}
} // namespace

// An empty optional means the limit passed. A present one can still hold a null QPointer, for
// instance when the socket was destroyed, so callers that use the socket must check both.
QCoro::Task<std::optional<QPointer<QTcpSocket>>> waitForSocket(Future<QPointer<QTcpSocket>> socket, Millis limit)
{
    using Attached = std::optional<QPointer<QTcpSocket>>;
    if (socket.isCompleted()) // the common case needs no timer
        co_return co_await socket;
    // The future is a parameter, not a capture, so it lives in the coroutine's own frame and
    // outlasts the temporary lambda.
    co_return co_await FutureExt::withTimeout<Attached>(
        [](Future<QPointer<QTcpSocket>> future) -> QCoro::Task<Attached> { co_return co_await future; }(std::move(socket)),
        limit, []() { return Attached(); });
}

QCoro::Task<std::optional<ActionResult>> CoreCalls::invokeCall(ActionMethod method, Json data,
                                                                          Millis timeout, AnswerKind kind)
{
    // The future is taken now: a clean-up that replaces the completer meanwhile leaves this call
    // waiting on the old one until its own limit.
    Future<QPointer<QTcpSocket>> attached = socketFuture();
    // An attached core (the usual case) needs no wait of its own.
    if (!attached.isCompleted()) {
        auto socket = co_await waitForSocket(std::move(attached), kSocketWait);
        // Only the time-out ends the call here; a null socket still goes on to invokeAttached,
        // which has to deal with it.
        if (!socket) {
            commonPrint().log("Invoke pre " + methodName(method) + " timeout no core attached within 10 s");
            co_return std::nullopt;
        }
    }
    // The time-out starts after the socket wait: with a 15 s limit, a core that attaches after 9 s
    // and stays silent holds the caller for about 24 s.
    co_return co_await invokeAttached(method, std::move(data), timeout, kind);
}

std::variant<Json, Result<Json>> CoreCalls::parasResult(const ActionResult &result)
{
    if (result.method == ActionMethod::getConfig)
        return result.toResult();
    return result.data;
}

bool CoreCalls::hasKind(const ActionResult &result, AnswerKind kind)
{
    if (result.method == ActionMethod::getConfig)
        return true; // read through its Result
    switch (kind) {
    case AnswerKind::any:
        return true;
    case AnswerKind::boolean:
        return result.data.is_boolean();
    case AnswerKind::text:
        return result.data.is_string();
    case AnswerKind::object:
        return result.data.is_object();
    }
    // Reached only by a value outside the enum; leaving out a default case lets compilers warn
    // when a new kind is not handled.
    return false;
}

std::string CoreCalls::noAnswerText(ActionMethod method)
{
    return "Core did not answer " + methodName(method);
}

QCoro::Task<bool> CoreCalls::boolCall(ActionMethod method, Millis timeout)
{
    auto answer = co_await invokeCall(method, nullptr, timeout, AnswerKind::boolean);
    // Reading the value relies on invokeAttached having dropped answers that are not boolean.
    // False stands both for the core's own "false" and for no answer.
    co_return answer ? answer->data.get<bool>() : false;
}

QCoro::Task<std::string> CoreCalls::textCall(ActionMethod method, Json data, std::string fallback)
{
    auto answer = co_await invokeCall(method, std::move(data), kCallTimeout, AnswerKind::text);
    // The fallback tells the caller what silence means: an error text where success matters, an
    // empty string for plain reads.
    co_return answer ? answer->data.get<std::string>() : fallback;
}

QCoro::Task<bool> CoreCalls::init(InitParams params)
{
    // The dump makes the data a JSON string that itself contains JSON, so {"a":1} is sent as text
    // and not as a nested object.
    auto answer = co_await invokeCall(ActionMethod::initClash, toJson(params).dump(), kInitTimeout, AnswerKind::boolean);
    co_return answer ? answer->data.get<bool>() : false;
}

QCoro::Task<bool> CoreCalls::isInit()
{
    return boolCall(ActionMethod::getIsInit, kIsInitTimeout);
}

QCoro::Task<bool> CoreCalls::forceGc()
{
    return boolCall(ActionMethod::forceGc);
}

QCoro::Task<std::string> CoreCalls::validateConfig(QString path)
{
    // toStdString converts the path to UTF-8.
    return textCall(ActionMethod::validateConfig, path.toStdString(), noAnswerText(ActionMethod::validateConfig));
}

QCoro::Task<std::string> CoreCalls::updateConfig(UpdateParams params)
{
    return textCall(ActionMethod::updateConfig, toJson(params).dump(), noAnswerText(ActionMethod::updateConfig));
}

QCoro::Task<Result<Json>> CoreCalls::getConfig(QString path)
{
    // Any kind is accepted because the answer is read through its Result, which can carry an error
    // instead of a configuration.
    auto answer = co_await invokeCall(ActionMethod::getConfig, path.toStdString(), kCallTimeout, AnswerKind::any);
    if (!answer)
        co_return Result<Json>::error(noAnswerText(ActionMethod::getConfig));
    // Megabytes for a large profile: moved through, never copied.
    Result<Json> result = std::move(*answer).toResult();
    co_return result;
}

QCoro::Task<Json> CoreCalls::getProxies()
{
    auto answer = co_await invokeCall(ActionMethod::getProxies, nullptr, kCallTimeout, AnswerKind::object);
    // The default has the same form as a real answer, so readers need no separate case for an
    // absent core.
    if (!answer)
        co_return toJson(ProxiesData{});
    // Moved into a local first, because returning the member directly would copy the whole object.
    Json data = std::move(answer->data);
    co_return data;
}

QCoro::Task<std::string> CoreCalls::changeProxy(ChangeProxyParams params)
{
    return textCall(ActionMethod::changeProxy, toJson(params).dump(), kProxyChangeUnconfirmed);
}

QCoro::Task<std::string> CoreCalls::getTraffic(bool onlyStatisticsProxy)
{
    // The flag is sent as a JSON boolean, not as dumped text like the structured parameters.
    return textCall(ActionMethod::getTraffic, onlyStatisticsProxy, "");
}

QCoro::Task<std::string> CoreCalls::getTotalTraffic(bool onlyStatisticsProxy)
{
    return textCall(ActionMethod::getTotalTraffic, onlyStatisticsProxy, "");
}

QCoro::Task<void> CoreCalls::resetTraffic()
{
    co_await invokeCall(ActionMethod::resetTraffic, nullptr, kCallTimeout, AnswerKind::any);
}

QCoro::Task<std::string> CoreCalls::asyncTestDelay(std::string testUrl, std::string proxyName)
{
    const Json request = {{"proxy-name", proxyName}, {"timeout", kDelayTestTimeoutMs}, {"test-url", testUrl}};
    // The core is given 5000 ms for the test and the answer 6000 ms to arrive, which leaves one
    // second for a test that used its full time to report back.
    auto answer = co_await invokeCall(ActionMethod::asyncTestDelay, request.dump(), kDelayTimeout, AnswerKind::text);
    // A missing answer becomes a Delay of -1 for the same proxy and URL, so the caller parses one
    // format in both cases.
    if (!answer)
        co_return toJson(Delay{proxyName, testUrl, -1}).dump();
    co_return answer->data.get<std::string>();
}

QCoro::Task<bool> CoreCalls::closeConnections()
{
    return boolCall(ActionMethod::closeConnections);
}

QCoro::Task<bool> CoreCalls::resetConnections()
{
    return boolCall(ActionMethod::resetConnections);
}

QCoro::Task<std::string> CoreCalls::getExternalProviders()
{
    return textCall(ActionMethod::getExternalProviders, nullptr, "");
}

QCoro::Task<std::string> CoreCalls::getExternalProvider(std::string name)
{
    // The name is sent bare, without an object around it.
    return textCall(ActionMethod::getExternalProvider, std::move(name), "");
}

QCoro::Task<std::string> CoreCalls::updateExternalProvider(std::string name)
{
    return textCall(ActionMethod::updateExternalProvider, std::move(name),
                    noAnswerText(ActionMethod::updateExternalProvider));
}

QCoro::Task<std::string> CoreCalls::sideLoadExternalProvider(std::string providerName, std::string data)
{
    // Both strings are moved into the request, which spares a copy of the provider's content
    // before the dump.
    const Json request = {{"providerName", std::move(providerName)}, {"data", std::move(data)}};
    return textCall(ActionMethod::sideLoadExternalProvider, request.dump(),
                    noAnswerText(ActionMethod::sideLoadExternalProvider));
}

QCoro::Task<void> CoreCalls::startLog()
{
    // The answer is ignored but still awaited, so the task ends only when the core has replied or
    // the limits have run out.
    co_await invokeCall(ActionMethod::startLog, nullptr, kCallTimeout, AnswerKind::any);
}

QCoro::Task<void> CoreCalls::stopLog()
{
    co_await invokeCall(ActionMethod::stopLog, nullptr, kCallTimeout, AnswerKind::any);
}

QCoro::Task<bool> CoreCalls::startListener()
{
    return boolCall(ActionMethod::startListener);
}

QCoro::Task<bool> CoreCalls::stopListener()
{
    return boolCall(ActionMethod::stopListener);
}

QCoro::Task<std::string> CoreCalls::getMemory()
{
    return textCall(ActionMethod::getMemory, nullptr, "");
}

QCoro::Task<bool> CoreCalls::crash()
{
    // A core that goes down before replying gives false, so false does not show that it is still
    // running.
    return boolCall(ActionMethod::crash);
}

QCoro::Task<std::string> CoreCalls::setupConfig(SetupParams params)
{
    // Silence is returned as an error text, so a setup the core never confirmed is not taken for a
    // finished one.
    return textCall(ActionMethod::setupConfig, toJson(params).dump(), noAnswerText(ActionMethod::setupConfig));
}

QCoro::Task<std::string> CoreCalls::deleteFile(QString path)
{
    return textCall(ActionMethod::deleteFile, path.toStdString(), noAnswerText(ActionMethod::deleteFile));
}
