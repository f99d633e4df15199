#include "script_evaluator.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>

#include <QUrl>

#include <quickjs.h>

#include "common/app_error.h"
#include "common/completer.h"
#include "common/scheduler.h"
#include "controller/http_script_fetcher.h"
#include "request/http_client.h"
#include "script_prelude.js.h"

namespace {

using Clock = std::chrono::steady_clock;

// Changed by every stop of the application; an evaluation that began before it ends. Lock-free,
// so a signal handler may change it while a script computes and the event loop cannot run.
std::atomic<int> g_stopGeneration{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct Completion
{
    int id = 0;
    bool ok = false;
    std::string payload; // response JSON when ok, error text otherwise
};

// What in-flight fetches report back to. Shared, because a fetch may finish after the evaluation
// that started it has ended; its answer is then dropped.
struct Mailbox
{
    std::deque<Completion> completions;
    std::optional<Completer<void>> wake;

    void post(Completion completion)
    {
        completions.push_back(std::move(completion));
        rouse();
    }

    void rouse()
    {
        if (wake && !wake->isCompleted())
            wake->complete();
    }
};

// The mailboxes of the evaluations waiting for a fetch, so a stop wakes them (event loop only).
std::vector<std::weak_ptr<Mailbox>> &waitingMailboxes()
{
    static std::vector<std::weak_ptr<Mailbox>> mailboxes;
    return mailboxes;
}

struct QueuedFetch
{
    int id = 0;
    ScriptHttpRequest request;
};

// One engine instance with everything the evaluation needs; freed on every way out.
class Session
{
public:
    explicit Session(const ScriptEvaluator::Limits &limits) : m_limits(limits)
    {
        rt = JS_NewRuntime();
        if (!rt)
            throw AppError("Cannot create the script engine");
        JS_SetMemoryLimit(rt, limits.memoryBytes);
        JS_SetMaxStackSize(rt, limits.stackBytes);
        JS_SetInterruptHandler(rt, &Session::interrupt, this);
        ctx = JS_NewContext(rt);
        if (!ctx) {
            JS_FreeRuntime(rt);
            throw AppError("Cannot create the script engine");
        }
        JS_SetContextOpaque(ctx, this);
    }

    ~Session()
    {
        JS_FreeContext(ctx);
        JS_FreeRuntime(rt);
    }

    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Starts a slice of engine work. The run-time budget is the evaluation's, counted from its
    // start, never renewed: a script that waits and computes by turns still ends at the limit.
    void arm() { m_interrupted = false; }

    // Why the evaluation must end now: its time is up, or the application is stopping.
    std::optional<std::string> stopReason() const
    {
        if (g_stopGeneration.load() != m_generation)
            return std::string("Script stopped: the application is stopping");
        if (Clock::now() > m_deadline)
            return "Script stopped: it ran longer than " + std::to_string(m_limits.runDeadline.count()) + " ms";
        return std::nullopt;
    }

    Clock::duration remaining() const { return std::max(Clock::duration::zero(), m_deadline - Clock::now()); }

    // The pending exception as text, with a clear message when a stop ended it.
    std::string takeException()
    {
        JSValue exception = JS_GetException(ctx);
        std::string text = toText(exception);
        JS_FreeValue(ctx, exception);
        if (m_interrupted)
            return stopReason().value_or("Script stopped");
        return text;
    }

    std::string toText(JSValueConst value)
    {
        const char *chars = JS_ToCString(ctx, value);
        if (!chars) {
            JSValue nested = JS_GetException(ctx);
            JS_FreeValue(ctx, nested);
            return "unknown script error";
        }
        std::string text(chars);
        JS_FreeCString(ctx, chars);
        return text;
    }

    JSRuntime *rt = nullptr;
    JSContext *ctx = nullptr;
    std::vector<QueuedFetch> queued;
    bool settled = false;
    std::optional<std::string> failure;
    nlohmann::ordered_json result;

private:
    static int interrupt(JSRuntime *, void *opaque)
    {
        auto *self = static_cast<Session *>(opaque);
        if (self->stopReason()) {
            self->m_interrupted = true;
            return 1;
        }
        return 0;
    }

    ScriptEvaluator::Limits m_limits;
    Clock::time_point m_deadline = Clock::now() + m_limits.runDeadline;
    int m_generation = g_stopGeneration.load();
    bool m_interrupted = false;
};

Session &sessionOf(JSContext *ctx)
{
    return *static_cast<Session *>(JS_GetContextOpaque(ctx));
}

std::string argText(Session &s, JSValueConst value)
{
    return JS_IsNull(value) || JS_IsUndefined(value) ? std::string() : s.toText(value);
}

JSValue nativeFetch(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
    Session &s = sessionOf(ctx);
    if (argc < 5)
        return JS_ThrowTypeError(ctx, "fetch: bad arguments");
    int32_t id = 0;
    JS_ToInt32(ctx, &id, argv[0]);
    QueuedFetch fetch;
    fetch.id = id;
    fetch.request.method = argText(s, argv[1]);
    fetch.request.url = argText(s, argv[2]);
    auto headers = nlohmann::ordered_json::parse(argText(s, argv[3]), nullptr, false);
    if (headers.is_object())
        for (auto &[key, value] : headers.items())
            fetch.request.headers.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
    if (!JS_IsNull(argv[4]) && !JS_IsUndefined(argv[4]))
        fetch.request.body = s.toText(argv[4]);
    s.queued.push_back(std::move(fetch));
    return JS_UNDEFINED;
}

// Turns the value main produced into the configuration, or records why it is not one.
void settleWith(Session &s, JSValueConst value)
{
    s.settled = true;
    if (!JS_IsObject(value) || JS_IsArray(s.ctx, value) || JS_IsFunction(s.ctx, value)) {
        s.failure = "TypeError: main must return an object";
        return;
    }
    JSValue text = JS_JSONStringify(s.ctx, value, JS_UNDEFINED, JS_UNDEFINED);
    if (JS_IsException(text)) {
        s.failure = s.takeException();
        return;
    }
    auto parsed = nlohmann::ordered_json::parse(s.toText(text), nullptr, false);
    JS_FreeValue(s.ctx, text);
    if (!parsed.is_object()) {
        s.failure = "TypeError: main must return an object";
        return;
    }
    s.result = std::move(parsed);
}

JSValue onResolved(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv, int, JSValue *)
{
    Session &s = sessionOf(ctx);
    if (!s.settled)
        settleWith(s, argc > 0 ? argv[0] : JS_UNDEFINED);
    return JS_UNDEFINED;
}

JSValue onRejected(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv, int, JSValue *)
{
    Session &s = sessionOf(ctx);
    if (!s.settled) {
        s.settled = true;
        // An async main that a stop interrupted ends here, rejected with the engine's own
        // "interrupted": the stop says why.
        if (auto reason = s.stopReason())
            s.failure = *reason;
        else
            s.failure = argc > 0 ? s.toText(argv[0]) : std::string("script promise rejected");
    }
    return JS_UNDEFINED;
}

void checked(Session &s, JSValue value)
{
    if (JS_IsException(value))
        throw AppError(s.takeException());
    JS_FreeValue(s.ctx, value);
}

void installPrelude(Session &s)
{
    JSValue global = JS_GetGlobalObject(s.ctx);
    JS_SetPropertyStr(s.ctx, global, "__orvane_fetch", JS_NewCFunction(s.ctx, nativeFetch, "__orvane_fetch", 5));
    JS_FreeValue(s.ctx, global);
    s.arm();
    const std::string prelude = script_prelude::kSource;
    checked(s, JS_Eval(s.ctx, prelude.c_str(), prelude.size(), "<prelude>", JS_EVAL_TYPE_GLOBAL));
}

// Calls main with the configuration and starts following its result.
void callMain(Session &s, const std::string &configJson)
{
    JSValue global = JS_GetGlobalObject(s.ctx);
    // Looked up by name in the global scope, not as a property of the global object: the default
    // script declares it with `const`, a binding the global object does not carry.
    static constexpr char kMainLookup[] = "typeof main === 'function' ? main : undefined";
    JSValue mainFn = JS_Eval(s.ctx, kMainLookup, sizeof kMainLookup - 1, "<main>", JS_EVAL_TYPE_GLOBAL);
    if (JS_IsException(mainFn)) {
        JS_FreeValue(s.ctx, global);
        throw AppError(s.takeException());
    }
    // The configuration goes in as data, parsed by the engine, never as script text.
    JSValue config = JS_ParseJSON(s.ctx, configJson.c_str(), configJson.size(), "<configuration>");
    if (JS_IsException(config)) {
        JS_FreeValue(s.ctx, mainFn);
        JS_FreeValue(s.ctx, global);
        throw AppError(s.takeException());
    }
    if (!JS_IsFunction(s.ctx, mainFn)) {
        JS_FreeValue(s.ctx, config);
        JS_FreeValue(s.ctx, mainFn);
        JS_FreeValue(s.ctx, global);
        throw AppError("ReferenceError: 'main' is not defined");
    }
    s.arm();
    JSValue result = JS_Call(s.ctx, mainFn, global, 1, &config);
    JS_FreeValue(s.ctx, config);
    JS_FreeValue(s.ctx, mainFn);
    JS_FreeValue(s.ctx, global);
    if (JS_IsException(result))
        throw AppError(s.takeException());

    JSValue then = JS_IsObject(result) ? JS_GetPropertyStr(s.ctx, result, "then") : JS_UNDEFINED;
    if (JS_IsFunction(s.ctx, then)) {
        JSValue callbacks[2] = {JS_NewCFunctionData(s.ctx, onResolved, 1, 0, 0, nullptr),
                                JS_NewCFunctionData(s.ctx, onRejected, 1, 0, 0, nullptr)};
        JSValue chained = JS_Call(s.ctx, then, result, 2, callbacks);
        JS_FreeValue(s.ctx, callbacks[0]);
        JS_FreeValue(s.ctx, callbacks[1]);
        JS_FreeValue(s.ctx, then);
        JS_FreeValue(s.ctx, result);
        checked(s, chained);
        return;
    }
    JS_FreeValue(s.ctx, then);
    settleWith(s, result);
    JS_FreeValue(s.ctx, result);
}

void runJobs(Session &s)
{
    s.arm();
    while (JS_IsJobPending(s.rt)) {
        JSContext *jobContext = nullptr;
        if (JS_ExecutePendingJob(s.rt, &jobContext) < 0)
            throw AppError(s.takeException());
    }
}

void deliver(Session &s, const Completion &completion)
{
    JSValue global = JS_GetGlobalObject(s.ctx);
    JSValue complete = JS_GetPropertyStr(s.ctx, global, "__orvane_complete");
    JSValue args[3] = {JS_NewInt32(s.ctx, completion.id), JS_NewBool(s.ctx, completion.ok),
                       JS_NewStringLen(s.ctx, completion.payload.data(), completion.payload.size())};
    s.arm();
    JSValue r = JS_Call(s.ctx, complete, global, 3, args);
    for (JSValue v : args)
        JS_FreeValue(s.ctx, v);
    JS_FreeValue(s.ctx, complete);
    JS_FreeValue(s.ctx, global);
    checked(s, r);
}

bool isWebAddress(const std::string &url)
{
    const QUrl parsed(QString::fromStdString(url));
    return parsed.isValid() && (parsed.scheme() == "http" || parsed.scheme() == "https") && !parsed.host().isEmpty();
}

QCoro::Task<void> performFetch(ScriptFetcher fetcher, QueuedFetch fetch, std::shared_ptr<Mailbox> mailbox)
{
    Completion completion{fetch.id, false, {}};
    try {
        if (!isWebAddress(fetch.request.url))
            throw AppError("Only http and https addresses can be fetched");
        if (!fetcher)
            throw AppError("Network access is not available to scripts");
        const ScriptHttpResponse response = co_await fetcher(fetch.request);
        nlohmann::ordered_json headers = nlohmann::ordered_json::object();
        for (const auto &[key, value] : response.headers)
            headers[key] = value;
        completion.ok = true;
        completion.payload = nlohmann::ordered_json{{"status", response.status},
                                                    {"statusText", response.statusText},
                                                    {"headers", headers},
                                                    {"body", response.body},
                                                    {"url", response.url.empty() ? fetch.request.url : response.url}}
                                 .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    } catch (const std::exception &e) {
        completion.payload = e.what();
    }
    mailbox->post(std::move(completion));
}

} // namespace

ScriptEvaluator::ScriptEvaluator(ScriptFetcher fetcher, Limits limits) : m_fetcher(std::move(fetcher)), m_limits(limits) {}

void ScriptEvaluator::stopRunningFromSignal()
{
    g_stopGeneration.fetch_add(1);
}

void ScriptEvaluator::stopRunning()
{
    g_stopGeneration.fetch_add(1);
    const auto mailboxes = waitingMailboxes();
    for (const auto &weak : mailboxes)
        if (auto box = weak.lock())
            box->rouse();
}

QCoro::Task<nlohmann::ordered_json> ScriptEvaluator::evaluate(std::string script, nlohmann::ordered_json config) const
{
    if (!config.is_object())
        config = nlohmann::ordered_json::object();
    if (!config.contains("proxy-providers") || config["proxy-providers"].is_null())
        config["proxy-providers"] = nlohmann::ordered_json::object();
    const std::string configJson = config.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

    Session session(m_limits);
    installPrelude(session);
    session.arm();
    checked(session, JS_Eval(session.ctx, script.c_str(), script.size(), "<script>", JS_EVAL_TYPE_GLOBAL));
    callMain(session, configJson);

    auto mailbox = std::make_shared<Mailbox>();
    std::size_t inFlight = 0;
    for (;;) {
        runJobs(session);
        if (session.settled)
            break;
        for (auto &fetch : session.queued) {
            ++inFlight;
            fetch.request.maxBodyBytes = m_limits.maxFetchBodyBytes;
            fetch.request.timeLimit = std::chrono::ceil<std::chrono::milliseconds>(session.remaining());
            performFetch(m_fetcher, std::move(fetch), mailbox);
        }
        session.queued.clear();
        if (mailbox->completions.empty()) {
            if (inFlight == 0)
                throw AppError("The script's result never settled");
            if (auto reason = session.stopReason())
                throw AppError(*reason);
            // The wait for the script's requests counts against its time too.
            mailbox->wake.emplace();
            waitingMailboxes().push_back(mailbox);
            const auto left = std::chrono::ceil<Millis>(session.remaining());
            TimerHandle limit = scheduler().singleShot(left, [weak = std::weak_ptr<Mailbox>(mailbox)] {
                if (auto box = weak.lock())
                    box->rouse();
            });
            co_await mailbox->wake->future();
            limit.cancel();
            mailbox->wake.reset();
            std::erase_if(waitingMailboxes(), [&](const std::weak_ptr<Mailbox> &w) {
                const auto box = w.lock();
                return !box || box == mailbox;
            });
            if (mailbox->completions.empty())
                throw AppError(session.stopReason().value_or(
                    "Script stopped: it ran longer than " + std::to_string(m_limits.runDeadline.count()) + " ms"));
        }
        while (!mailbox->completions.empty()) {
            Completion completion = std::move(mailbox->completions.front());
            mailbox->completions.pop_front();
            --inFlight;
            deliver(session, completion);
        }
    }
    if (session.failure)
        throw AppError(*session.failure);
    co_return std::move(session.result);
}

ScriptFetcher ScriptEvaluator::directFetcher(std::chrono::milliseconds timeout)
{
    auto client = std::make_shared<HttpClient>(HttpClient::Options{});
    ScriptFetcher fetcher = httpClientScriptFetcher(*client, timeout);
    return [client, fetcher](ScriptHttpRequest request) { return fetcher(std::move(request)); };
}
