/*
 * Hands real JavaScript and a JSON configuration to ScriptEvaluator and compares the returned
 * configuration, or the exact error text, with what is expected. runTask carries an evaluation to
 * its end, while start with waitUntil turns the event loop under an upper bound, for scripts that
 * have to be stopped from outside. Network access comes from the fetcher given to the evaluator:
 * some tests talk to LoopbackServer, which runs on its own thread in this process, others use
 * small coroutines that answer at once or never. The stop calls are static, so they reach running
 * evaluations without naming an evaluator.
 */
#include <atomic>
#include <thread>

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>
#include <httplib.h>

#include "common/app_error.h"
#include "common/completer.h"
#include "controller/http_script_fetcher.h"
#include "controller/script_evaluator.h"
#include "request/http_client.h"
#include "support/async_test.h"
#include "support/peak_resident.h"
#include "support/task_outcome.h"

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Turns the outcome into text, so that a script which unexpectedly succeeds shows up as "<no
// error>" in the comparison instead of passing unnoticed. An exception other than AppError is not
// caught here and fails the test by itself.
std::string failureOf(const ScriptEvaluator &evaluator, const std::string &script, ordered_json config = ordered_json::object())
{
    try {
        runTask(evaluator.evaluate(script, std::move(config)));
    } catch (const AppError &e) {
        return e.what();
    }
    return "<no error>";
}

// A real HTTP server on a free loopback port, for scripts that fetch.
class LoopbackServer
{
public:
    // The order matters: routes first, then the port, then the thread that serves them. Once the
    // constructor returns, url() is valid and the server is running, so a test may fetch at once.
    LoopbackServer()
    {
        m_server.Get("/nodes", [](const httplib::Request &request, httplib::Response &response) {
            response.set_header("X-Seen-Agent", request.get_header_value("User-Agent"));
            response.set_content(R"({"extra":"DOMAIN,example.org,DIRECT"})", "application/json");
        });
        // Sends the client on to the address named by the query.
        m_server.Get("/to", [](const httplib::Request &request, httplib::Response &response) {
            // The query value arrives decoded, so "target=%2Fping" gives "Location: /ping", a
            // relative redirect, while a target encoded as a whole address gives an absolute one.
            response.status = 302;
            response.set_header("Location", request.get_param_value("target"));
        });
        m_server.Get("/host", [](const httplib::Request &request, httplib::Response &response) {
            response.set_content(request.get_header_value("Host"), "text/plain");
        });
        // Counts the requests that really arrived, which lets a test tell "refused before sending"
        // from "sent, then reported as an error".
        m_server.Get("/ping", [this](const httplib::Request &, httplib::Response &response) {
            ++m_hits;
            response.set_content("pong", "text/plain");
        });
        m_server.Post("/echo", [](const httplib::Request &request, httplib::Response &response) {
            response.status = 201;
            response.set_content(request.body, "text/plain");
        });
        // An answer of 24 MiB, streamed as fast as the client takes it.
        m_server.Get("/large", [](const httplib::Request &, httplib::Response &response) {
            // Chunked, so no Content-Length announces the size and the client can find out only by
            // counting what it receives. The provider is called again and again with the offset
            // reached so far: 384 pieces of 64 KiB make up the 24 MiB, and the next call ends the
            // answer.
            response.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink &sink) {
                static const std::string piece(64 * 1024, 'x');
                if (offset >= 24u * 1024 * 1024) {
                    sink.done();
                    return true;
                }
                return sink.write(piece.data(), piece.size());
            });
        });
        // Binding happens before the thread exists, so m_port is written once, before anything
        // else could read it, and the system picks a port that is free.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits for the listening loop to run, so that the destructor's stop() meets a running
        // server even in a very short test.
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~LoopbackServer()
    {
        // stop() makes listen_after_bind() return, which lets the join finish. The join has to
        // come before the members go: the thread uses m_server, and destroying a thread that is
        // still joinable ends the process.
        m_server.stop();
        m_thread.join();
    }
    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int port() const { return m_port; }
    int hits() const { return m_hits; }

private:
    httplib::Server m_server;
    int m_port = 0;
    // Atomic because the server's threads increment it while the test's thread reads it.
    std::atomic<int> m_hits{0};
    std::thread m_thread;
};

} // namespace

TEST(ScriptEvaluator, MainChangesTheConfigurationAndKeyOrderSurvives)
{
    const ScriptEvaluator evaluator;
    const auto config = ordered_json::parse(R"({"mode":"rule","proxies":[{"name":"a"}],"rules":["MATCH,DIRECT"]})");
    const auto result = runTask(evaluator.evaluate(R"(
        function main(config) {
          config.rules.unshift('DOMAIN,example.com,REJECT');
          config['mixed-port'] = 7890;
          return config;
        })", config));
    // Compares the dumped text, not the values, because only the text shows key order.
    // "proxy-providers" is in neither the input nor the script; it stands before "mixed-port",
    // which main appends, so it has to be in place before main runs.
    EXPECT_EQ(result.dump(), R"({"mode":"rule","proxies":[{"name":"a"}],"rules":["DOMAIN,example.com,REJECT","MATCH,DIRECT"],"proxy-providers":{},"mixed-port":7890})");
}

// However the script declares main (the scripts page's default text uses `const`), it is called.
TEST(ScriptEvaluator, MainIsFoundHoweverItIsDeclared)
{
    const ScriptEvaluator evaluator;
    const auto config = ordered_json::parse(R"({"mode":"rule"})");
    // The forms differ in ways that matter: a top-level const or let does not become a property of
    // the global object as var and function do, so looking main up there would miss two of them.
    // The async form returns a promise, whose settled value is the result.
    for (const char *script : {"function main(config) { config.mode = 'global'; return config; }",
                               "const main = (config) => {\n  config.mode = 'global';\n  return config;\n}",
                               "let main = function (config) { config.mode = 'global'; return config; };",
                               "var main = async (config) => ({...config, mode: 'global'});"}) {
        const auto result = runTask(evaluator.evaluate(script, config));
        EXPECT_EQ(result.value("mode", ""), "global") << script;
    }
}

TEST(ScriptEvaluator, FailuresCarryTheEngineMessage)
{
    // Small limits keep the runaway cases short, and the deadline reappears in the expected text
    // as "300 ms". The real fetcher is there for the last case, whose file address must be turned
    // down by its scheme.
    const ScriptEvaluator evaluator(ScriptEvaluator::directFetcher(), {.memoryBytes = 32u * 1024 * 1024, .stackBytes = 256u * 1024, .runDeadline = 300ms});
    struct Case
    {
        const char *script;
        const char *expected;
    };
    // Covers the ways to fail: a throw, a result of the wrong type, a rejected promise, one that
    // never settles, text that does not parse, a missing main, and the limits. null and arrays are
    // listed because JavaScript's typeof calls both "object", so a check by typeof alone would let
    // them through.
    const Case cases[] = {
        {"function main(c) { throw new Error('bad profile'); }", "Error: bad profile"},
        {"function main(c) { return 42; }", "TypeError: main must return an object"},
        {"function main(c) { return null; }", "TypeError: main must return an object"},
        {"function main(c) { return [1]; }", "TypeError: main must return an object"},
        {"function main(c) { return Promise.reject(new TypeError('nope')); }", "TypeError: nope"},
        {"function main(c) { return new Promise(function () {}); }", "The script's result never settled"},
        {"let x = ;", "SyntaxError: unexpected token in expression: ';'"},
        {"var notMain = 1;", "ReferenceError: 'main' is not defined"},
        {"function main(c) { for (;;) {} }", "Script stopped: it ran longer than 300 ms"},
        {"function main(c) { return main(c); }", "InternalError: stack overflow"},
        {"async function main(c) { return await fetch('file:///etc/passwd'); }", "TypeError: Only http and https addresses can be fetched"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf(evaluator, c.script), c.expected) << c.script;
}

// A script that fills the engine's memory is told as such, not by whatever the engine managed to
// throw (often null, when even its error could not be made).
TEST(ScriptEvaluator, RunningOutOfMemoryIsNamed)
{
    // An empty fetcher will do, as neither script makes a request. In the first one every string
    // takes about 1 MiB, so some thirty rounds fill the 32 MiB. The second is async, where the
    // failure would surface as a rejected promise instead of a throw, and must still give the same
    // text.
    const ScriptEvaluator evaluator({}, {.memoryBytes = 32u * 1024 * 1024, .stackBytes = 256u * 1024});
    for (const char *script : {"function main(c) { var a = []; for (;;) a.push('x'.repeat(1 << 20)); }",
                               "async function main(c) { var a = []; for (;;) a.push(new Array(1 << 16).fill(c)); }"})
        EXPECT_EQ(failureOf(evaluator, script), "Script stopped: it ran out of memory") << script;
}

TEST(ScriptEvaluator, ConfigurationIsDataNotScriptText)
{
    const ScriptEvaluator evaluator;
    // Pasted into the script as an object literal, "__proto__" would replace the prototype and a
    // crafted text could run code; parsed as JSON it stays an ordinary key.
    const auto config = ordered_json::parse(R"({"__proto__":{"polluted":true},"name":"})); throw 1; (({"})");
    const auto result = runTask(evaluator.evaluate(
        "function main(c) { c.polluted = (c.polluted === undefined) ? 'no' : 'yes'; return c; }", config));
    // The script reads c.polluted through the prototype chain, so "no" shows that the "__proto__"
    // entry did not become the prototype.
    EXPECT_EQ(result["polluted"], "no");
    EXPECT_EQ(result["name"], "})); throw 1; (({");
    // The key also has to survive the way back out of the engine, as ordinary data with its value
    // intact.
    EXPECT_EQ(result["__proto__"]["polluted"], true);
}

TEST(ScriptEvaluator, FetchAndXmlHttpRequestReachALoopbackServer)
{
    LoopbackServer server;
    const ScriptEvaluator evaluator(ScriptEvaluator::directFetcher());
    // The raw string is closed and reopened around each address, so the port picked at run time
    // ends up inside the script's own quotes.
    const std::string script = R"(
        async function main(config) {
          const response = await fetch(')" + server.url("/nodes") + R"(', { headers: { 'User-Agent': 'script-test' } });
          const data = await response.json();
          config.rules.push(data.extra);
          config.agent = response.headers.get('x-seen-agent');
          config.status = response.status;
          const posted = await new Promise(function (resolve, reject) {
            const xhr = new XMLHttpRequest();
            xhr.open('POST', ')" + server.url("/echo") + R"(');
            xhr.onload = function () { resolve(xhr.status + ':' + xhr.responseText); };
            xhr.onerror = reject;
            xhr.send('ping');
          });
          config.posted = posted;
          return config;
        })";
    const auto result = runTask(evaluator.evaluate(script, ordered_json::parse(R"({"rules":[]})")));
    EXPECT_EQ(result["rules"], ordered_json::array({"DOMAIN,example.org,DIRECT"}));
    // Proves both directions at once: the header set by the script reached the server, which sent
    // it back as X-Seen-Agent, and the script read it under a lower-case name.
    EXPECT_EQ(result["agent"], "script-test");
    EXPECT_EQ(result["status"], 200);
    // The 201 is set by /echo and differs from the usual 200, so it shows that the real status
    // reaches XMLHttpRequest, along with the posted body.
    EXPECT_EQ(result["posted"], "201:ping");
}

TEST(ScriptEvaluator, FetchFailureRejectsInsideTheScript)
{
    const ScriptEvaluator evaluator(ScriptEvaluator::directFetcher(2s));
    // Port 1 on loopback refuses the connection at once.
    const auto result = runTask(evaluator.evaluate(R"(
        async function main(config) {
          try { await fetch('http://127.0.0.1:1/'); config.fetched = true; }
          catch (e) { config.fetched = false; config.errorType = e.name; }
          return config;
        })", ordered_json::object()));
    // The script catches the rejection itself, so the evaluation as a whole succeeds and runTask
    // does not throw. TypeError is what the fetch standard prescribes for a network failure.
    EXPECT_EQ(result["fetched"], false);
    EXPECT_EQ(result["errorType"], "TypeError");
}

namespace {

// Answers every request at once, without any network.
QCoro::Task<ScriptHttpResponse> answerAtOnce(ScriptHttpRequest request)
{
    ScriptHttpResponse response;
    response.status = 200;
    response.body = "{}";
    response.url = request.url;
    co_return response;
}

} // namespace

TEST(ScriptEvaluator, OneTimeLimitHoldsForTheWholeEvaluation)
{
    // The computing case would need 8 x 250 ms = 2000 ms. The limit of 600 ms falls in the third
    // stretch (250, 500, 750), while a limit that started afresh after each request would never be
    // reached.
    const ScriptLimits limits{.memoryBytes = 32u * 1024 * 1024, .stackBytes = 256u * 1024, .runDeadline = 600ms};
    struct Case
    {
        const char *name;
        ScriptFetcher fetcher;
        std::string script;
    };
    // Nobody completes it, so whoever awaits its future waits for good. The fetcher's coroutine
    // reads it through the lambda's capture, so the lambda has to live as long as the request; the
    // list of cases outlives both evaluations.
    Completer<ScriptHttpResponse> never;
    const std::vector<Case> cases = {
        // Short stretches of computing between requests: each well inside the limit, all
        // together far beyond it.
        {"computing between requests", answerAtOnce, R"(
            async function main(config) {
              for (let i = 0; i < 8; i++) {
                await fetch('http://127.0.0.1:1/next');
                const end = Date.now() + 250;
                while (Date.now() < end) {}
              }
              config.done = true;
              return config;
            })"},
        // A request that never ends.
        {"a request without an answer",
         [never](ScriptHttpRequest) -> QCoro::Task<ScriptHttpResponse> { co_return co_await never.future(); },
         R"(
            async function main(config) {
              await fetch('http://127.0.0.1:1/never');
              return config;
            })"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptEvaluator evaluator(c.fetcher, limits);
        // Started without blocking, so that an evaluation which ignores its limit fails the test
        // after 30 s instead of hanging it.
        auto outcome = start(evaluator.evaluate(c.script, ordered_json::object()));
        ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 30s)) << "the evaluation did not end";
        EXPECT_EQ(outcome->errorText(), "Script stopped: it ran longer than 600 ms");
    }
}

TEST(ScriptEvaluator, AStopEndsRunningEvaluations)
{
    const ScriptEvaluator evaluator(answerAtOnce);
    Completer<ScriptHttpResponse> never;
    const ScriptEvaluator waiting([never](ScriptHttpRequest) -> QCoro::Task<ScriptHttpResponse> {
        co_return co_await never.future();
    });
    auto waits = start(waiting.evaluate(R"(
        async function main(config) { await fetch('http://127.0.0.1:1/never'); return config; })",
                                        ordered_json::object()));
    // Confirms that the evaluation is really pending; had it already ended, the stop below would
    // prove nothing.
    EXPECT_FALSE(waits->done);
    ScriptEvaluator::stopRunning();
    ASSERT_TRUE(waitUntil([&] { return waits->done; }, 5s));
    EXPECT_EQ(waits->errorText(), "Script stopped: the application is stopping");

    // A script computing holds the event loop: the stop comes as a signal would bring it, from
    // outside the loop, once the script is computing.
    std::atomic<bool> computing{false};
    // A plain function, not a coroutine: it raises the flag while the script's fetch is being
    // handed over, then passes on the finished answer. The script goes from there into its endless
    // loop.
    const ScriptEvaluator busyEvaluator([&computing](ScriptHttpRequest request) {
        computing = true;
        return answerAtOnce(std::move(request));
    });
    // Has to be running before failureOf is called, since that call does not return until the stop
    // arrives. The further 100 ms give the script time to get from its fetch into the loop.
    std::thread signal([&computing] {
        while (!computing)
            std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(100ms);
        ScriptEvaluator::stopRunningFromSignal();
    });
    const std::string busy = failureOf(busyEvaluator, R"(
        async function main(c) { await fetch('http://127.0.0.1:1/go'); for (;;) {} })");
    // Joined before the test ends, as the thread holds a reference to the local flag.
    signal.join();
    EXPECT_EQ(busy, "Script stopped: the application is stopping");

    // Evaluations after a stop run as usual.
    EXPECT_EQ(runTask(evaluator.evaluate("function main(c) { c.ok = 1; return c; }", ordered_json::object()))["ok"], 1);
}

TEST(ScriptEvaluator, AScriptsRequestTakesNoMoreThanItsCap)
{
    LoopbackServer server;
    // The body cap is the only limit named; the others keep their defaults. The answer of 24 MiB
    // is six times the cap.
    const ScriptLimits limits{.maxFetchBodyBytes = 4 * 1024 * 1024};
    const ScriptEvaluator evaluator(ScriptEvaluator::directFetcher(), limits);
    ASSERT_TRUE(PeakResident::reset());
    // Taken after the peak is reset and before the request, so that the difference below covers
    // this evaluation alone. The server shares the process, so its memory counts too.
    const qint64 before = PeakResident::currentBytes();
    const auto result = runTask(evaluator.evaluate(R"(
        async function main(config) {
          try { await fetch(')" + server.url("/large") + R"('); config.fetched = true; }
          catch (e) { config.fetched = false; config.error = String(e.message); }
          return config;
        })", ordered_json::object()));
    const qint64 grown = PeakResident::peakBytes() - before;
    // Passing the cap fails that one fetch and leaves the script running: it catches the error and
    // returns a configuration as usual.
    EXPECT_EQ(result["fetched"], false);
    EXPECT_NE(result.value("error", "").find("The answer is larger than 4 MiB"), std::string::npos) << result.dump();
    if (kPeakResidentMeaningful) {
        EXPECT_LT(grown, 64LL * 1024 * 1024);
    }
}

namespace {

// Linux lists one directory per thread here. Where the path does not exist the list is empty and
// the count is 0, so a wait for the count to fall back is met at once.
int threadCount()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Each thread's name and state, for a failure message.
std::string threadStates()
{
    std::string out;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The line begins with id, name and state, so "123 (main) S 1" yields "(main) S". A thread
        // may end between the listing and this open; it is then left out.
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (stat.open(QIODevice::ReadOnly))
            out += stat.readAll().split(' ').mid(1, 2).join(' ').toStdString() + "; ";
    }
    return out;
}

} // namespace

// Whatever keeps the engine busy, native code included, the evaluation ends at its time limit and
// the event loop turns all the while. An engine stopped inside the regular-expression matcher or
// in script code leaves it, so its thread ends soon after; one inside a long native string call
// is left to finish that call on its own.
TEST(ScriptEvaluator, HostileScriptsEndAtTheLimitWhileTheLoopTurns)
{
    const ScriptLimits limits{.runDeadline = 800ms};
    const ScriptEvaluator evaluator({}, limits);
    struct Case
    {
        const char *name;
        const char *script;
        // False where the engine may still be inside a native call when the evaluation ends, so no
        // wait for its thread is made. That case stands last, where its lingering thread cannot
        // disturb a later case's count.
        bool engineLeavesAtOnce;
    };
    // The first pattern can split 40 letters in about 2^39 ways before it gives up at the 'b'. The
    // diving function calls itself again from its catch, so the overflow error never ends it. The
    // last script searches 33,554,432 characters for a letter that is not there, on every round,
    // and so spends its time in native code.
    const Case cases[] = {
        {"backtracking regular expression", "function main(c) { c.m = /(a+)+$/.test('a'.repeat(40) + 'b'); return c; }", true},
        {"backtracking replace", "function main(c) { c.m = ('x'.repeat(30) + 'y').replace(/(x+x+)+z/g, ''); return c; }", true},
        {"recursion that catches its stack overflow",
         "function main(c) { function dive() { try { dive(); } catch (e) { dive(); } } dive(); return c; }", true},
        {"busy loop", "function main(c) { for (;;) {} }", true},
        {"huge strings", "function main(c) { const s = 'ab'.repeat(1 << 24); for (;;) c.n = s.lastIndexOf('c'); }", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before the evaluation starts, so that a thread it brings along is not part of
        // the baseline.
        const int threadsBefore = threadCount();
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);
        auto outcome = start(evaluator.evaluate(c.script, ordered_json::object()));
        ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 30s)) << "the evaluation did not end";
        EXPECT_EQ(outcome->errorText(), "Script stopped: it ran longer than 800 ms");
        // At one tick per 10 ms, 800 ms leave room for about 80. The low bound allows for a loaded
        // machine, yet a loop blocked for the whole run could not reach it.
        EXPECT_GE(ticks, 5) << "the event loop stood still while the script ran";
        if (c.engineLeavesAtOnce) {
            // "At most" and not "equal", because an unrelated thread may also end in the meantime.
            EXPECT_TRUE(waitUntil([&] { return threadCount() <= threadsBefore; }, 30s))
                << threadStates() << threadsBefore << " before";
        }
    }
}

TEST(ScriptEvaluator, AStopEndsAnEngineBusyInsideTheMatcher)
{
    const ScriptEvaluator evaluator;
    auto outcome = start(evaluator.evaluate("function main(c) { c.m = /(a+)+$/.test('a'.repeat(40) + 'b'); return c; }",
                                            ordered_json::object()));
    // The condition is never true, so this simply turns the event loop for 200 ms while the script
    // gets into the matcher; its result is of no interest.
    waitUntil([] { return false; }, 200ms);
    ASSERT_FALSE(outcome->done);
    ScriptEvaluator::stopRunning();
    // Two seconds suffice only if the matcher is interrupted: left alone, the pattern would go on
    // far longer.
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 2s));
    EXPECT_EQ(outcome->errorText(), "Script stopped: the application is stopping");
}

// The result leaves the engine as text of bounded size: one past the cap is refused before it is
// copied out, and the refusal says why.
TEST(ScriptEvaluator, AResultPastTheCapIsRefused)
{
    const ScriptEvaluator evaluator;
    ASSERT_TRUE(PeakResident::reset());
    const qint64 before = PeakResident::currentBytes();
    EXPECT_EQ(failureOf(evaluator, "function main(c) { c.big = 'x'.repeat(40 * 1024 * 1024); return c; }"),
              "The script's result is larger than 32 MiB");
    // Read before the second evaluation, whose 30 MiB result would otherwise raise the peak as
    // well.
    if (kPeakResidentMeaningful) {
        EXPECT_LT(PeakResident::peakBytes() - before, 300LL * 1024 * 1024);
    }
    // Just below the cap it comes through whole.
    const auto result = runTask(evaluator.evaluate("function main(c) { c.big = 'x'.repeat(30 * 1024 * 1024); return c; }",
                                                   ordered_json::object()));
    // Taken by reference, which spares another copy of the 30 MiB string.
    EXPECT_EQ(result["big"].get_ref<const std::string &>().size(), 30u * 1024 * 1024);
}

// A script's requests never reach the application's own ports on this machine, however the
// address is spelled or wherever a redirect points; other ports on loopback stay reachable.
TEST(ScriptEvaluator, RequestsToTheApplicationsOwnPortsAreRefused)
{
    // The servers and the client are declared before the evaluator and so are destroyed after it.
    // The fence's callback refers to this server and relies on that.
    LoopbackServer own;
    LoopbackServer other;
    HttpClient client(HttpClient::Options{});
    ScriptFetchFence fence;
    fence.ownPorts = [&own] { return std::set<int>{own.port()}; };
    const ScriptEvaluator evaluator(httpClientScriptFetcher(client, fence));
    const std::string port = std::to_string(own.port());
    const std::vector<std::string> spellings = {
        "http://127.0.0.1:" + port + "/ping",
        "http://127.1:" + port + "/ping",
        "http://2130706433:" + port + "/ping",
        "http://0x7f000001:" + port + "/ping",
        "http://0.0.0.0:" + port + "/ping",
        "http://localhost:" + port + "/ping",
        "http://localhost.:" + port + "/ping",
        "http://LOCALHOST:" + port + "/ping",
        "http://[::1]:" + port + "/ping",
        "http://[::ffff:127.0.0.1]:" + port + "/ping",
        "https://127.0.0.1:" + port + "/ping",
        other.url("/to?target=http%3A%2F%2F127.0.0.1%3A" + port + "%2Fping"),
        other.url("/to?target=http%3A%2F%2Flocalhost%3A" + port + "%2Fping"),
    };
    for (const std::string &address : spellings) {
        SCOPED_TRACE(address);
        // The script records either a status or an error. If a request got through, "error" is
        // missing, the comparison sees an empty text, and the dump shows the status.
        const auto result = runTask(evaluator.evaluate(R"(
            async function main(c) {
              try { const r = await fetch(')" + address + R"('); c.status = r.status; }
              catch (e) { c.error = String(e.message); }
              return c;
            })", ordered_json::object()));
        const std::string error = result.value("error", "");
        // A name with the root's dot resolves only where the resolver takes it; where it does not,
        // nothing is sent either.
        if (address.find("localhost.:") != std::string::npos && error.starts_with("Failed host lookup"))
            continue;
        EXPECT_EQ(error, "This address belongs to the app itself and cannot be fetched by a script") << result.dump();
    }
    // The error text alone could come after a request was sent; the server's own count shows that
    // none arrived at /ping.
    EXPECT_EQ(own.hits(), 0);

    // Another port on loopback, directly and through a redirect, answers as before.
    const auto result = runTask(evaluator.evaluate(R"(
        async function main(c) {
          c.direct = await (await fetch(')" + other.url("/ping") + R"(')).text();
          const moved = await fetch(')" + other.url("/to?target=%2Fping") + R"(');
          c.moved = await moved.text();
          c.movedUrl = moved.url;
          c.host = await (await fetch('http://localhost:)" + std::to_string(other.port()) + R"(/host')).text();
          return c;
        })", ordered_json::object()));
    EXPECT_EQ(result["direct"], "pong");
    EXPECT_EQ(result["moved"], "pong");
    // The script sees the address after the redirect, with the relative "/ping" resolved against
    // the server that sent it.
    EXPECT_EQ(result["movedUrl"], other.url("/ping"));
    // Sent to the address that was checked, under the name the script gave.
    EXPECT_EQ(result["host"], "localhost:" + std::to_string(other.port()));
    // One direct request and one through the redirect. /to and /host do not count.
    EXPECT_EQ(other.hits(), 2);
}
