/*
 * Runs one user script in a QuickJS runtime bounded in memory, stack and time, and turns its
 * outcome into either JSON text or a failure message. Starting evaluates the prelude and the
 * script, calls main and runs the promise jobs; requests made on the way are queued for the host
 * to take. If main returned a promise, the host delivers answers until one of the two promise
 * callbacks settles the session. The allocator and the interrupt handler leave flags on the
 * session, which later replace the engine's vague errors with the real reason. Engine values are
 * reference counted by hand, so error paths release what they hold before throwing.
 */
#include "script_session.h"

#include <algorithm>
#include <cstdlib>

#if defined(__APPLE__)
#include <malloc/malloc.h>
#else
#include <malloc.h>
#endif

#include "common/app_error.h"
#include "script_prelude.js.h"

namespace script_engine {

namespace {

constexpr const char *kOutOfMemory = "Script stopped: it ran out of memory";

// The size the system allocator really reserved, which may exceed the request. A release knows
// just the pointer, so charging and refunding both use this figure to keep the total balanced.
std::size_t usableSize(const void *ptr)
{
#if defined(__APPLE__)
    return malloc_size(ptr);
#elif defined(_WIN32)
    return _msize(const_cast<void *>(ptr));
#else
    return malloc_usable_size(const_cast<void *>(ptr));
#endif
}

} // namespace

// The engine's own allocator, with its memory limit, that also notes when the limit refused a
// request: the engine then often cannot even build its "out of memory" error and throws null.
struct MemoryGuard
{
    // The constructor passes the session as opaque, so it is reachable from the runtime's first
    // allocation and must stay at the same address while the runtime lives.
    static Session &owner(JSMallocState *s) { return *static_cast<Session *>(s->opaque); }

    static void *allocate(JSMallocState *s, size_t size)
    {
        // Reaching the limit exactly is allowed: with 960 bytes counted and a limit of 1000, a
        // request for 40 passes and one for 41 is refused.
        if (s->malloc_size + size > s->malloc_limit) {
            owner(s).m_memoryRefused = true;
            return nullptr;
        }
        void *ptr = std::malloc(size);
        if (!ptr) {
            owner(s).m_memoryRefused = true;
            return nullptr;
        }
        s->malloc_count++;
        // A block is charged its usable size plus one pointer: a request for 20 bytes that gets 24
        // counts as 32 where pointers take 8. The release subtracts the same sum.
        s->malloc_size += usableSize(ptr) + sizeof(void *);
        return ptr;
    }

    static void release(JSMallocState *s, void *ptr)
    {
        if (!ptr)
            return;
        s->malloc_count--;
        // Measured before the free, because the pointer may not be inspected afterwards.
        s->malloc_size -= usableSize(ptr) + sizeof(void *);
        std::free(ptr);
    }

    static void *reallocate(JSMallocState *s, void *ptr, size_t size)
    {
        // A null pointer makes this a plain allocation; a size of zero then gives null without
        // noting a refusal.
        if (!ptr)
            return size == 0 ? nullptr : allocate(s, size);
        const std::size_t old = usableSize(ptr);
        if (size == 0) {
            release(s, ptr);
            return nullptr;
        }
        // Just the growth counts. With 900 bytes counted and a limit of 1000, growing a block from
        // 100 to 200 fits, while growing it to 250 would reach 1050 and is refused. A refusal
        // leaves the old block and the totals as they were.
        if (s->malloc_size + size - old > s->malloc_limit) {
            owner(s).m_memoryRefused = true;
            return nullptr;
        }
        void *grown = std::realloc(ptr, size);
        if (!grown) {
            owner(s).m_memoryRefused = true;
            return nullptr;
        }
        // When the block shrank, the unsigned difference wraps and the addition works as a
        // subtraction. The extra pointer was charged at allocation and stays charged.
        s->malloc_size += usableSize(grown) - old;
        return grown;
    }

    static size_t usable(const void *ptr) { return usableSize(ptr); }

    static constexpr JSMallocFunctions functions{allocate, release, reallocate, usable};
};

// Counts stops instead of holding a flag: a rule remembers the value at its start, so a stop ends
// the evaluations already begun and leaves later ones alone.
std::atomic<int> &stopGeneration()
{
    static std::atomic<int> generation{0};
    // A signal handler increments the counter, which is permitted for an atomic that takes no
    // lock.
    static_assert(std::atomic<int>::is_always_lock_free);
    return generation;
}

StopRule StopRule::startingNow(std::chrono::milliseconds limit)
{
    return StopRule{Clock::now() + limit, limit, stopGeneration().load()};
}

std::optional<std::string> StopRule::stopReason() const
{
    // Tested before the deadline, so a stop is reported as such even when the time is up as well.
    if (stopGeneration().load() != generation)
        return std::string("Script stopped: the application is stopping");
    if (Clock::now() > deadline)
        return timeUpText();
    return std::nullopt;
}

Clock::duration StopRule::remaining() const
{
    // Clamped to zero, since callers use it as a timer delay and as a request's time limit.
    return std::max(Clock::duration::zero(), deadline - Clock::now());
}

std::string StopRule::timeUpText() const
{
    return "Script stopped: it ran longer than " + std::to_string(limit.count()) + " ms";
}

namespace {

Session &sessionOf(JSContext *ctx)
{
    return *static_cast<Session *>(JS_GetContextOpaque(ctx));
}

// An absent argument becomes an empty text rather than the words "null" or "undefined".
std::string argText(Session &s, JSValueConst value)
{
    return JS_IsNull(value) || JS_IsUndefined(value) ? std::string() : s.toText(value);
}

// Called by the prelude with the number, method, address, headers as JSON and body. It queues the
// request and returns at once; the exchange happens outside the engine.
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
    // Parsing with exceptions off yields a non-object for malformed text, so the request goes out
    // without headers and no C++ exception crosses the engine's C frames.
    auto headers = nlohmann::ordered_json::parse(argText(s, argv[3]), nullptr, false);
    if (headers.is_object())
        for (auto &[key, value] : headers.items())
            fetch.request.headers.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
    // Keeps a missing body apart from an empty one: null leaves the field unset, while "" sets an
    // empty string.
    if (!JS_IsNull(argv[4]) && !JS_IsUndefined(argv[4]))
        fetch.request.body = s.toText(argv[4]);
    s.queue(std::move(fetch));
    return JS_UNDEFINED;
}

JSValue onResolved(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv, int, JSValue *)
{
    Session &s = sessionOf(ctx);
    // An object with its own then method may call both callbacks, or one of them twice; the first
    // call decides.
    if (!s.settled())
        s.settleWith(argc > 0 ? argv[0] : JS_UNDEFINED);
    return JS_UNDEFINED;
}

JSValue onRejected(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv, int, JSValue *)
{
    Session &s = sessionOf(ctx);
    if (!s.settled())
        s.rejectWith(argc > 0 ? argv[0] : JS_UNDEFINED);
    return JS_UNDEFINED;
}

// The length of a string value in UTF-16 units, or -1 when it cannot be read.
int64_t stringUnits(JSContext *ctx, JSValueConst text)
{
    JSValue length = JS_GetPropertyStr(ctx, text, "length");
    int64_t units = -1;
    // With -1 the caller's size test passes, and the later conversion to bytes decides.
    if (JS_ToInt64(ctx, &units, length) < 0)
        units = -1;
    JS_FreeValue(ctx, length);
    return units;
}

std::string resultTooLargeText()
{
    return "The script's result is larger than " + std::to_string(kMaxResultBytes / (1024 * 1024)) + " MiB";
}

} // namespace

Session::Session(const ScriptLimits &limits, StopRule rule) : m_limits(limits), m_rule(rule)
{
    m_rt = JS_NewRuntime2(&MemoryGuard::functions, this);
    if (!m_rt)
        throw AppError("Cannot create the script engine");
    // The limits are set before the context exists, so the built-in objects it creates count
    // against the memory limit too.
    JS_SetMemoryLimit(m_rt, limits.memoryBytes);
    JS_SetMaxStackSize(m_rt, limits.stackBytes);
    JS_SetInterruptHandler(m_rt, &Session::interrupt, this);
    m_ctx = JS_NewContext(m_rt);
    if (!m_ctx) {
        // The destructor does not run when a constructor throws, so the runtime is freed here.
        JS_FreeRuntime(m_rt);
        throw AppError("Cannot create the script engine");
    }
    JS_SetContextOpaque(m_ctx, this);
}

Session::~Session()
{
    // The context belongs to the runtime and has to go first.
    JS_FreeContext(m_ctx);
    JS_FreeRuntime(m_rt);
}

// The engine calls this now and then while it executes script code. Returning 1 aborts the script
// with an error it cannot catch, and the flag lets takeException name the reason.
int Session::interrupt(JSRuntime *, void *opaque)
{
    auto *self = static_cast<Session *>(opaque);
    if (self->m_rule.stopReason()) {
        self->m_interrupted = true;
        return 1;
    }
    return 0;
}

std::string Session::toText(JSValueConst value)
{
    const char *chars = JS_ToCString(m_ctx, value);
    if (!chars) {
        // Converting an object can run its toString, which may throw. That second exception is
        // fetched and freed so it does not stay pending.
        JSValue nested = JS_GetException(m_ctx);
        JS_FreeValue(m_ctx, nested);
        return "unknown script error";
    }
    std::string text(chars);
    JS_FreeCString(m_ctx, chars);
    return text;
}

// The pending exception as text, with a clear message when a stop or the memory limit ended it.
std::string Session::takeException()
{
    JSValue exception = JS_GetException(m_ctx);
    std::string text = toText(exception);
    JS_FreeValue(m_ctx, exception);
    if (m_interrupted)
        return m_rule.stopReason().value_or("Script stopped");
    // The text "null" means lack of memory just when the allocator refused a request; otherwise a
    // script that throws null is reported as "null".
    if (m_memoryRefused && (text == "null" || text.find("out of memory") != std::string::npos))
        return kOutOfMemory;
    return text;
}

// Takes ownership of the value and may throw, so callers free their other engine values first.
void Session::checked(JSValue value)
{
    if (JS_IsException(value))
        throw AppError(takeException());
    JS_FreeValue(m_ctx, value);
}

void Session::settleWith(JSValueConst value)
{
    // Set before the checks, so a result that fails them is final as well.
    m_settled = true;
    if (!JS_IsObject(value) || JS_IsArray(m_ctx, value) || JS_IsFunction(m_ctx, value)) {
        m_failure = "TypeError: main must return an object";
        return;
    }
    // Encoded inside the engine's memory limit; only a text of bounded size leaves it.
    JSValue text = JS_JSONStringify(m_ctx, value, JS_UNDEFINED, JS_UNDEFINED);
    if (JS_IsException(text)) {
        m_failure = takeException();
        return;
    }
    // Encoding can give undefined instead of a string, for example when the object's toJSON
    // returns undefined.
    if (!JS_IsString(text)) {
        JS_FreeValue(m_ctx, text);
        m_failure = "TypeError: main must return an object";
        return;
    }
    // Each UTF-16 unit takes at least one byte of UTF-8: the length alone may already tell.
    if (stringUnits(m_ctx, text) > static_cast<int64_t>(kMaxResultBytes)) {
        JS_FreeValue(m_ctx, text);
        m_failure = resultTooLargeText();
        return;
    }
    std::size_t bytes = 0;
    const char *chars = JS_ToCStringLen(m_ctx, &bytes, text);
    // The C string holds its own reference, so the string value can be released already.
    JS_FreeValue(m_ctx, text);
    if (!chars) {
        m_failure = takeException();
        return;
    }
    // The exact check, needed because the unit count is a lower bound: "é" is one unit but two
    // bytes.
    if (bytes > kMaxResultBytes)
        m_failure = resultTooLargeText();
    else
        m_resultJson.assign(chars, bytes);
    JS_FreeCString(m_ctx, chars);
}

void Session::rejectWith(JSValueConst reason)
{
    m_settled = true;
    // An async main that a stop interrupted ends here, rejected with the engine's own
    // "interrupted": the stop says why.
    if (auto stop = m_rule.stopReason()) {
        m_failure = *stop;
        return;
    }
    std::string text = toText(reason);
    if (m_memoryRefused && (text == "null" || text.find("out of memory") != std::string::npos))
        text = kOutOfMemory;
    m_failure = std::move(text);
}

std::vector<QueuedFetch> Session::takeQueued()
{
    // Leaves the queue empty, so a request is handed out once.
    return std::exchange(m_queued, {});
}

void Session::start(const std::string &script, const std::string &configJson)
{
    JSValue global = JS_GetGlobalObject(m_ctx);
    // Setting the property takes over the function value, so just the global object is freed
    // afterwards. The prelude picks the function up next, hence this comes before its evaluation.
    JS_SetPropertyStr(m_ctx, global, "__orvane_fetch", JS_NewCFunction(m_ctx, nativeFetch, "__orvane_fetch", 5));
    JS_FreeValue(m_ctx, global);
    arm();
    const std::string prelude = script_prelude::kSource;
    checked(JS_Eval(m_ctx, prelude.c_str(), prelude.size(), "<prelude>", JS_EVAL_TYPE_GLOBAL));
    arm();
    checked(JS_Eval(m_ctx, script.c_str(), script.size(), "<script>", JS_EVAL_TYPE_GLOBAL));
    callMain(configJson);
    runJobs();
}

void Session::callMain(const std::string &configJson)
{
    JSValue global = JS_GetGlobalObject(m_ctx);
    // Looked up by name in the global scope, not as a property of the global object: the default
    // script declares it with `const`, a binding the global object does not carry.
    static constexpr char kMainLookup[] = "typeof main === 'function' ? main : undefined";
    JSValue mainFn = JS_Eval(m_ctx, kMainLookup, sizeof kMainLookup - 1, "<main>", JS_EVAL_TYPE_GLOBAL);
    if (JS_IsException(mainFn)) {
        JS_FreeValue(m_ctx, global);
        throw AppError(takeException());
    }
    // The configuration goes in as data, parsed by the engine, never as script text.
    JSValue config = JS_ParseJSON(m_ctx, configJson.c_str(), configJson.size(), "<configuration>");
    if (JS_IsException(config)) {
        JS_FreeValue(m_ctx, mainFn);
        JS_FreeValue(m_ctx, global);
        throw AppError(takeException());
    }
    if (!JS_IsFunction(m_ctx, mainFn)) {
        JS_FreeValue(m_ctx, config);
        JS_FreeValue(m_ctx, mainFn);
        JS_FreeValue(m_ctx, global);
        throw AppError("ReferenceError: 'main' is not defined");
    }
    arm();
    JSValue result = JS_Call(m_ctx, mainFn, global, 1, &config);
    JS_FreeValue(m_ctx, config);
    JS_FreeValue(m_ctx, mainFn);
    JS_FreeValue(m_ctx, global);
    if (JS_IsException(result))
        throw AppError(takeException());

    // Whatever object carries a callable then is treated as a promise, not just the engine's own
    // Promise.
    JSValue then = JS_IsObject(result) ? JS_GetPropertyStr(m_ctx, result, "then") : JS_UNDEFINED;
    if (JS_IsFunction(m_ctx, then)) {
        JSValue callbacks[2] = {JS_NewCFunctionData(m_ctx, onResolved, 1, 0, 0, nullptr),
                                JS_NewCFunctionData(m_ctx, onRejected, 1, 0, 0, nullptr)};
        // The callbacks run later, from runJobs or a delivery, so the session is usually still
        // unsettled when this returns.
        JSValue chained = JS_Call(m_ctx, then, result, 2, callbacks);
        JS_FreeValue(m_ctx, callbacks[0]);
        JS_FreeValue(m_ctx, callbacks[1]);
        JS_FreeValue(m_ctx, then);
        JS_FreeValue(m_ctx, result);
        checked(chained);
        return;
    }
    JS_FreeValue(m_ctx, then);
    settleWith(result);
    JS_FreeValue(m_ctx, result);
}

void Session::runJobs()
{
    arm();
    // Promise reactions run here and not by themselves; a job may queue further ones, so the loop
    // goes on until none is left. The session can still be unsettled then, waiting for requests.
    while (JS_IsJobPending(m_rt)) {
        JSContext *jobContext = nullptr;
        if (JS_ExecutePendingJob(m_rt, &jobContext) < 0)
            throw AppError(takeException());
    }
}

void Session::deliver(const std::vector<Completion> &completions)
{
    for (const Completion &completion : completions) {
        JSValue global = JS_GetGlobalObject(m_ctx);
        JSValue complete = JS_GetPropertyStr(m_ctx, global, "__orvane_complete");
        JSValue args[3] = {JS_NewInt32(m_ctx, completion.id), JS_NewBool(m_ctx, completion.ok),
                           JS_NewStringLen(m_ctx, completion.payload.data(), completion.payload.size())};
        arm();
        JSValue r = JS_Call(m_ctx, complete, global, 3, args);
        // The call borrows its arguments, so they are freed here, before checked can throw.
        for (JSValue v : args)
            JS_FreeValue(m_ctx, v);
        JS_FreeValue(m_ctx, complete);
        JS_FreeValue(m_ctx, global);
        checked(r);
    }
    // Runs once after the whole batch, so the promises of all its answers are settled before a
    // reaction sees them.
    runJobs();
}

} // namespace script_engine
