#include "script_evaluator.h"

#include <algorithm>
#include <deque>
#include <memory>

#include <QUrl>

#include "common/app_error.h"
#include "common/completer.h"
#include "common/scheduler.h"
#include "controller/http_script_fetcher.h"
#include "controller/script_session.h"
#include "controller/script_worker.h"
#include "request/http_client.h"

// Inside the engine's namespace: this library is built in batches of sources, and no name here
// may meet another source's.
namespace script_engine {
namespace {

// Room on the engine's thread beyond the engine's own stack limit: the native frames the engine
// does not count (the regular-expression matcher, the C library).
constexpr std::size_t kThreadStackReserve = 7u * 1024 * 1024;

// What the evaluation's coroutine waits for: the engine's current job, the script's requests, its
// time or a stop. Shared, because a request may finish after the evaluation that started it has
// ended; its answer is then dropped.
struct Mailbox
{
    std::deque<Completion> completions;
    bool jobDone = false;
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

// The mailboxes of the evaluations waiting now, so a stop wakes them (event loop only).
std::vector<std::weak_ptr<Mailbox>> &waitingMailboxes()
{
    static std::vector<std::weak_ptr<Mailbox>> mailboxes;
    return mailboxes;
}

// The engine's side of one evaluation. Its fields are written by jobs on the engine's thread and
// read by the event loop only after a job's `done`.
struct Engine
{
    std::unique_ptr<Session> session;
    std::optional<std::string> error;
    std::vector<QueuedFetch> queued;
    bool settled = false;
    std::optional<std::string> failure;
    std::optional<nlohmann::ordered_json> result;

    // Runs one piece of engine work and collects what the event loop needs from it.
    template<typename Work>
    void attempt(Work &&work)
    {
        try {
            work();
            queued = session->takeQueued();
            if (session->settled())
                settle();
        } catch (const std::exception &e) {
            error = e.what();
        }
    }

    void settle()
    {
        settled = true;
        failure = session->failure();
        std::string json = session->takeResultJson();
        // The engine's memory goes before the result is decoded outside it.
        session.reset();
        if (failure)
            return;
        auto parsed = nlohmann::ordered_json::parse(json, nullptr, false);
        json = std::string();
        if (!parsed.is_object())
            failure = "TypeError: main must return an object";
        else
            result = std::move(parsed);
    }
};

// Sleeps until the mailbox is roused or the evaluation's time is up (event loop only).
QCoro::Task<void> waitForMail(std::shared_ptr<Mailbox> mailbox, StopRule rule)
{
    mailbox->wake.emplace();
    waitingMailboxes().push_back(mailbox);
    const auto left = std::chrono::ceil<Millis>(rule.remaining());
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
}

// Runs one slice of engine work on the worker and waits for it. When the time is up or the
// application stops first, fails with the reason at once, whatever the engine is doing; the
// worker is then abandoned with the evaluation.
QCoro::Task<void> runSlice(ScriptWorker &worker, std::shared_ptr<Mailbox> mailbox, StopRule rule,
                           std::function<void()> job)
{
    mailbox->jobDone = false;
    if (!worker.post(std::move(job), [mailbox] {
            mailbox->jobDone = true;
            mailbox->rouse();
        }))
        throw AppError("Cannot create the script engine");
    while (!mailbox->jobDone) {
        if (auto reason = rule.stopReason())
            throw AppError(*reason);
        co_await waitForMail(mailbox, rule);
    }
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
} // namespace script_engine

ScriptEvaluator::ScriptEvaluator(ScriptFetcher fetcher, Limits limits) : m_fetcher(std::move(fetcher)), m_limits(limits) {}

void ScriptEvaluator::stopRunningFromSignal()
{
    script_engine::stopGeneration().fetch_add(1);
}

void ScriptEvaluator::stopRunning()
{
    script_engine::stopGeneration().fetch_add(1);
    const auto mailboxes = script_engine::waitingMailboxes();
    for (const auto &weak : mailboxes)
        if (auto box = weak.lock())
            box->rouse();
}

QCoro::Task<nlohmann::ordered_json> ScriptEvaluator::evaluate(std::string script, nlohmann::ordered_json config) const
{
    const auto rule = script_engine::StopRule::startingNow(m_limits.runDeadline);
    auto engine = std::make_shared<script_engine::Engine>();
    auto mailbox = std::make_shared<script_engine::Mailbox>();
    // The engine is made, run and freed on this thread alone; the event loop only waits for it.
    ScriptWorker worker(m_limits.stackBytes + script_engine::kThreadStackReserve, [engine] { engine->session.reset(); });

    // Encoding the configuration happens there too: a large one would hold the event loop.
    std::function<void()> begin = [engine, limits = m_limits, rule, script = std::move(script),
                                   config = std::move(config)]() mutable {
        engine->attempt([&] {
            if (!config.is_object())
                config = nlohmann::ordered_json::object();
            if (!config.contains("proxy-providers") || config["proxy-providers"].is_null())
                config["proxy-providers"] = nlohmann::ordered_json::object();
            std::string json = config.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
            config = nlohmann::ordered_json();
            engine->session = std::make_unique<script_engine::Session>(limits, rule);
            engine->session->start(script, json);
        });
    };
    co_await script_engine::runSlice(worker, mailbox, rule, std::move(begin));

    std::size_t inFlight = 0;
    for (;;) {
        if (engine->error)
            throw AppError(*engine->error);
        if (engine->settled)
            break;
        for (auto &fetch : engine->queued) {
            ++inFlight;
            fetch.request.maxBodyBytes = m_limits.maxFetchBodyBytes;
            fetch.request.timeLimit = std::chrono::ceil<std::chrono::milliseconds>(rule.remaining());
            script_engine::performFetch(m_fetcher, std::move(fetch), mailbox);
        }
        engine->queued.clear();
        // The wait for the script's requests counts against its time too.
        while (mailbox->completions.empty()) {
            if (inFlight == 0)
                throw AppError("The script's result never settled");
            if (auto reason = rule.stopReason())
                throw AppError(*reason);
            co_await script_engine::waitForMail(mailbox, rule);
        }
        std::vector<script_engine::Completion> completions(std::make_move_iterator(mailbox->completions.begin()),
                                            std::make_move_iterator(mailbox->completions.end()));
        mailbox->completions.clear();
        inFlight -= completions.size();
        std::function<void()> deliver = [engine, completions = std::move(completions)] {
            engine->attempt([&] { engine->session->deliver(completions); });
        };
        co_await script_engine::runSlice(worker, mailbox, rule, std::move(deliver));
    }
    if (engine->failure)
        throw AppError(*engine->failure);
    co_return std::move(*engine->result);
}

ScriptFetcher ScriptEvaluator::directFetcher(std::chrono::milliseconds timeout)
{
    auto client = std::make_shared<HttpClient>(HttpClient::Options{});
    ScriptFetcher fetcher = httpClientScriptFetcher(*client, {}, timeout);
    return [client, fetcher](ScriptHttpRequest request) { return fetcher(std::move(request)); };
}
