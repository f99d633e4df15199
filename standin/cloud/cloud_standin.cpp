/*
 * Runs an HTTP server on its own thread and answers from state that tests change while it runs. A
 * request is recorded first, then passes the proxy status, the fault, the canned answer for its
 * path and the API handler, and the first that applies answers it. One mutex guards the tables,
 * records and counters, and one condition variable wakes held or delayed requests on release or
 * stop. Canned answers, hits and counters survive stop(), so a later start() continues with them.
 */
#include "cloud_standin.h"

#include <fstream>
#include <memory>
#include <stdexcept>

#include <httplib.h>

CloudStandin::CloudStandin(std::string bindAddress) : m_bindAddress(std::move(bindAddress)) {}

CloudStandin::~CloudStandin()
{
    stop();
}

std::string CloudStandin::baseUrl() const
{
    // Usable only after start(), since the port is 0 until then.
    return "http://" + m_bindAddress + ":" + std::to_string(m_port);
}

int CloudStandin::start(int port)
{
    if (m_server)
        return m_port;
    m_server = std::make_unique<httplib::Server>();
    {
        std::lock_guard lock(m_mutex);
        // Cleared for a restart after stop(); left set, it would let held requests through at once
        // and end streams before their first piece.
        m_stopping = false;
    }

    auto handler = [this](const httplib::Request &req, httplib::Response &res) {
        Hit hit;
        hit.method = req.method;
        hit.path = req.path;
        hit.userAgent = req.get_header_value("User-Agent");
        hit.contentType = req.get_header_value("Content-Type");
        hit.body = req.body;
        hit.authorization = req.get_header_value("Authorization");
        // The query as it came over the wire (order and encoding kept).
        if (const auto mark = req.target.find('?'); mark != std::string::npos)
            hit.query = req.target.substr(mark + 1);
        // A proxied request names the whole address; serve it by its path.
        if (hit.path.rfind("http://", 0) == 0) {
            hit.viaProxy = true;
            auto slash = hit.path.find('/', 7);
            hit.path = slash == std::string::npos ? "/" : hit.path.substr(slash);
        }

        std::unique_lock lock(m_mutex);
        m_hits.push_back(hit);
        // Written under the lock and flushed per line, so concurrent requests do not mix their
        // lines and a held request is already in the log while it waits.
        if (!m_requestLog.empty()) {
            std::ofstream log(m_requestLog, std::ios::app);
            log << hit.method << ' ' << hit.path << (hit.viaProxy ? " via-proxy" : "") << std::endl;
        }
        if (hit.viaProxy && m_proxyStatus) {
            res.status = *m_proxyStatus;
            return;
        }
        // An empty prefix matches every path. A negative count is never decremented and so never
        // runs out, while 0 means used up.
        if (m_fault && hit.path.rfind(m_fault->pathPrefix, 0) == 0 && m_fault->remaining != 0) {
            // Copied because the waits below release the lock, and setFault() may replace the
            // fault meanwhile.
            const StandinFault fault = *m_fault;
            if (m_fault->remaining > 0)
                --m_fault->remaining;
            ++m_inFlight;
            m_maxInFlight = std::max(m_maxInFlight, m_inFlight);
            if (fault.hold) {
                // Each held request waits for the number to move past the one it saw. One that
                // arrives at 3 leaves when releaseHeld() makes it 4; one arriving after that waits
                // for 5.
                const auto generation = m_releaseGeneration;
                m_released.wait(lock, [&] { return m_stopping || m_releaseGeneration != generation; });
            }
            // Only stopping cuts the delay short; a wake-up from releaseHeld() does not.
            if (fault.delay.count() > 0)
                m_released.wait_for(lock, fault.delay, [&] { return m_stopping; });
            --m_inFlight;
            lock.unlock();
            if (fault.closeConnection) {
                // The headers promise 1024 bytes, but the provider fails on its first call, so the
                // connection closes with no body sent.
                res.status = 200;
                res.set_content_provider(
                    1024, "application/json", [](size_t, size_t, httplib::DataSink &) { return false; });
                return;
            }
            if (fault.status != 0) {
                res.status = fault.status;
                res.set_content(fault.body, "application/json");
                return;
            }
            // A fault with neither a close nor a status only holds or delays; the request then
            // gets its normal answer.
            lock.lock();
        }
        auto it = m_responses.find(hit.path);
        if (it == m_responses.end()) {
            // The handler is copied under the lock and called without it, so it can call this
            // object's setters, which take the same non-recursive mutex.
            ApiHandler api = m_apiHandler;
            lock.unlock();
            if (api) {
                api(req, res, hit.path);
                return;
            }
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        // A copy, since the entry may be replaced or erased during the waits.
        StandinResponse answer = it->second;

        ++m_inFlight;
        m_maxInFlight = std::max(m_maxInFlight, m_inFlight);
        if (answer.hold) {
            const auto generation = m_releaseGeneration;
            m_released.wait(lock, [&] { return m_stopping || m_releaseGeneration != generation; });
        }
        if (answer.delay.count() > 0)
            m_released.wait_for(lock, answer.delay, [&] { return m_stopping; });
        --m_inFlight;
        lock.unlock();

        // A redirect wins over the status, extra headers and body of the same answer.
        if (!answer.redirectTo.empty()) {
            res.set_redirect(answer.redirectTo);
            return;
        }
        res.status = answer.status;
        if (!answer.userinfo.empty())
            res.set_header("subscription-userinfo", answer.userinfo);
        if (!answer.contentDisposition.empty())
            res.set_header("content-disposition", answer.contentDisposition);
        for (const auto &[name, value] : answer.extraHeaders)
            res.set_header(name, value);
        if (answer.streamPieceBytes == 0) {
            res.set_content(answer.body, answer.contentType);
            return;
        }
        // The provider runs after this handler has returned, once per piece, so the count lives on
        // the heap and the answer is captured by value.
        auto sent = std::make_shared<std::size_t>(0);
        res.set_chunked_content_provider(answer.contentType, [this, answer, sent](std::size_t, httplib::DataSink &sink) {
            // With streamPieces at 3, the fourth call ends the stream.
            if (answer.streamPieces != 0 && *sent == answer.streamPieces) {
                sink.done();
                return true;
            }
            {
                std::unique_lock wait(m_mutex);
                // The first piece goes out without waiting. The lock is dropped before the write,
                // so a slow client does not block other requests.
                if (*sent > 0 && answer.streamInterval.count() > 0)
                    m_released.wait_for(wait, answer.streamInterval, [&] { return m_stopping; });
                if (m_stopping)
                    return false;
            }
            const std::string piece(answer.streamPieceBytes, 'x');
            if (!sink.write(piece.data(), piece.size()))
                return false;
            ++*sent;
            std::lock_guard count(m_mutex);
            m_streamedBytes += piece.size();
            return true;
        });
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Delete(".*", handler);

    if (port == 0)
        m_port = m_server->bind_to_any_port(m_bindAddress);
    else
        m_port = m_server->bind_to_port(m_bindAddress, port) ? port : -1;
    // Dropping the server lets start() be tried again after a failed bind.
    if (m_port <= 0) {
        m_server.reset();
        throw std::runtime_error("cloud stand-in cannot bind " + m_bindAddress);
    }
    // The thread borrows a raw pointer, which stays valid because stop() joins the thread before
    // resetting the server.
    m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
    // stop() only reaches a server that is already listening: wait for it, or a quick stop would
    // leave the thread accepting for ever.
    while (!m_server->is_running())
        std::this_thread::yield();
    return m_port;
}

void CloudStandin::stop()
{
    if (!m_server)
        return;
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so a request about to wait cannot miss the wake-up. It must come
        // before the join: the server finishes its running handlers first, and a held one would
        // block it.
        m_stopping = true;
    }
    m_released.notify_all();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

void CloudStandin::setResponse(const std::string &path, StandinResponse response)
{
    std::lock_guard lock(m_mutex);
    m_responses[path] = std::move(response);
}

void CloudStandin::clearResponse(const std::string &path)
{
    std::lock_guard lock(m_mutex);
    m_responses.erase(path);
}

void CloudStandin::setApiHandler(ApiHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_apiHandler = std::move(handler);
}

void CloudStandin::setFault(std::optional<StandinFault> fault)
{
    std::lock_guard lock(m_mutex);
    m_fault = std::move(fault);
}

void CloudStandin::setProxyStatus(std::optional<int> status)
{
    std::lock_guard lock(m_mutex);
    m_proxyStatus = status;
}

void CloudStandin::releaseHeld()
{
    {
        std::lock_guard lock(m_mutex);
        // A counter rather than a flag, so nothing has to be reset and later requests can be held
        // again.
        ++m_releaseGeneration;
    }
    m_released.notify_all();
}

void CloudStandin::setRequestLog(std::string path)
{
    std::lock_guard lock(m_mutex);
    m_requestLog = std::move(path);
}

std::vector<CloudStandin::Hit> CloudStandin::hits() const
{
    std::lock_guard lock(m_mutex);
    return m_hits;
}

int CloudStandin::hitCount(const std::string &path) const
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    // Compares the path without query or proxy host, so proxied and direct requests for it count
    // together.
    for (const auto &hit : m_hits)
        count += hit.path == path ? 1 : 0;
    return count;
}

int CloudStandin::inFlight() const
{
    std::lock_guard lock(m_mutex);
    return m_inFlight;
}

int CloudStandin::maxInFlight() const
{
    std::lock_guard lock(m_mutex);
    return m_maxInFlight;
}

std::size_t CloudStandin::streamedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_streamedBytes;
}
