#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// One canned answer of the stand-in: a subscription document with its headers, or any other body
// (helper answers, IP-information JSON). Delays are real: the stand-in is a separate party.
struct StandinResponse
{
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    // "subscription-userinfo", left out when empty.
    std::string userinfo;
    // "content-disposition", left out when empty (for example: attachment; filename="a.yaml").
    std::string contentDisposition;
    std::vector<std::pair<std::string, std::string>> extraHeaders;
    // Sent as a 302 to this location instead of the body when not empty.
    std::string redirectTo;
    std::chrono::milliseconds delay{0};
    // Answered only after releaseHeld() (or when the server stops): lets a test keep a request in
    // flight for exactly as long as it needs, without sleeping.
    bool hold = false;
    // When not 0: the body is streamed (chunked, no length) in pieces of this many bytes of 'x',
    // one every streamInterval, streamPieces times or without end when that is 0. Ends when the
    // client goes away or the server stops.
    std::size_t streamPieceBytes = 0;
    std::chrono::milliseconds streamInterval{0};
    std::size_t streamPieces = 0;
};

// A failure injected into every request of one server (or those whose path starts with
// pathPrefix), before any canned answer or API handler runs.
struct StandinFault
{
    std::string pathPrefix;
    // Answer with this status and body instead (0: no status fault).
    int status = 0;
    std::string body;
    std::chrono::milliseconds delay{0};
    // Send the headers of an answer, then close the connection without its body.
    bool closeConnection = false;
    // Keep the request until releaseHeld() (or the server stops), then apply the rest.
    bool hold = false;
    // How many requests it applies to (-1: all).
    int remaining = -1;
};

// A loopback HTTP server serving canned answers by path, for every method. It also acts as a
// plain HTTP proxy: a request in absolute form ("GET http://host/path") is recorded as proxied and
// answered from the same table, or with the proxy status when one is set.
class CloudStandin
{
public:
    struct Hit
    {
        std::string method;
        std::string path;
        bool viaProxy = false;
        std::string userAgent;
        std::string contentType;
        std::string body;
        // The raw query, percent-encoded as sent.
        std::string query;
        std::string authorization;
    };

    explicit CloudStandin(std::string bindAddress = "127.0.0.1");
    ~CloudStandin();
    CloudStandin(const CloudStandin &) = delete;
    CloudStandin &operator=(const CloudStandin &) = delete;

    // Binds (port 0: a free port chosen by the system) and serves on a thread of its own.
    // Returns the port; throws std::runtime_error when the address cannot be bound.
    int start(int port = 0);
    void stop();

    int port() const { return m_port; }
    const std::string &bindAddress() const { return m_bindAddress; }
    // "http://<bind address>:<port>"
    std::string baseUrl() const;

    void setResponse(const std::string &path, StandinResponse response);
    void clearResponse(const std::string &path);
    // Requests without a canned answer go to this handler (the operator API); it runs outside the
    // server's lock, on the server's threads. The path is the request's own (absolute-form
    // requests are served by their path). Without a handler they get 404.
    using ApiHandler = std::function<void(const httplib::Request &, httplib::Response &, const std::string &path)>;
    void setApiHandler(ApiHandler handler);
    void setFault(std::optional<StandinFault> fault);
    // Answers proxied requests with this status (and no body) instead of serving them.
    void setProxyStatus(std::optional<int> status);
    void releaseHeld();

    // Appends one line per request to `path` ("METHOD /path", and " via-proxy" for a proxied one):
    // what a test of the whole program reads to see which calls the app made. Queries, bodies and
    // headers stay out (they carry passwords and tokens).
    void setRequestLog(std::string path);

    std::vector<Hit> hits() const;
    int hitCount(const std::string &path) const;
    // Requests currently inside a handler (held or delayed), and the most seen at once.
    int inFlight() const;
    // Body bytes of streamed answers written so far, over all requests.
    std::size_t streamedBytes() const;
    int maxInFlight() const;

private:
    std::string m_bindAddress;
    int m_port = 0;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::uint64_t m_releaseGeneration = 0;
    bool m_stopping = false;
    std::map<std::string, StandinResponse> m_responses;
    ApiHandler m_apiHandler;
    std::optional<StandinFault> m_fault;
    std::optional<int> m_proxyStatus;
    std::vector<Hit> m_hits;
    std::string m_requestLog;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
    std::size_t m_streamedBytes = 0;
};
