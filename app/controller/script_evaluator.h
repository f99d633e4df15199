#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

// One HTTP exchange made by an override script through fetch or XMLHttpRequest.
struct ScriptHttpRequest
{
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;
    // The most answer bytes the script may receive, and how long the exchange may take at most
    // (what is left of the evaluation's time).
    std::optional<qint64> maxBodyBytes;
    std::optional<std::chrono::milliseconds> timeLimit;
};

struct ScriptHttpResponse
{
    int status = 0;
    std::string statusText;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string url;
};

// Performs a script's HTTP exchange; throws AppError with a readable text on network failure.
using ScriptFetcher = std::function<QCoro::Task<ScriptHttpResponse>(ScriptHttpRequest)>;

// Bounds of one script evaluation.
struct ScriptLimits
{
    std::size_t memoryBytes = 256u * 1024 * 1024;
    std::size_t stackBytes = 1024u * 1024;
    // Wall-clock bound on the whole evaluation, counted from its start: the script's own computing
    // (checked by the engine's interrupt handler) and its waits for requests together. Real time
    // for the computing on purpose: a busy loop never lets the application's clock move.
    std::chrono::milliseconds runDeadline{10000};
    // The most answer bytes one of the script's requests may receive.
    qint64 maxFetchBodyBytes = 16 * 1024 * 1024;
};

// Runs a user's override script on a kernel configuration: the script defines `main`, which gets
// the configuration and returns it changed (directly or through a promise). Every evaluation gets a
// fresh engine with its own memory, stack and run-time limits, on a thread of its own, so a broken
// script can neither take the application down nor freeze it: the evaluation ends at its time
// limit even while the engine is still busy in native code.
class ScriptEvaluator
{
public:
    using Limits = ScriptLimits;

    explicit ScriptEvaluator(ScriptFetcher fetcher = {}, Limits limits = Limits{});

    // The changed configuration. Fails with the engine's error text when the script throws or
    // rejects, with a type error when the result is not an object, and with "Script stopped: ..."
    // when it ran out of time or memory or the application stops.
    QCoro::Task<nlohmann::ordered_json> evaluate(std::string script, nlohmann::ordered_json config) const;

    // A fetcher on an HTTP client of its own without any proxy; the application passes its own
    // client. `timeout` bounds the silence while waiting for the answer.
    static ScriptFetcher directFetcher(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Ends every evaluation running now (the application is stopping): each fails at once with
    // "Script stopped", and its engine stops at its next check. Event loop only.
    static void stopRunning();
    // The part of stopRunning that a signal handler may do: the engines stop; the evaluations
    // waiting for them need stopRunning from the event loop.
    static void stopRunningFromSignal();

private:
    ScriptFetcher m_fetcher;
    Limits m_limits;
};
