#include "helper_server.h"

#include "caller_check.h"
#include "core_slot.h"
#include "deadline_stream.h"
#include "helper_api.h"

#include <httplib.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace hub {

namespace {

// The stream of the request this worker is reading, for the answer to a head the stream cut off.
thread_local const DeadlineStream *t_servedStream = nullptr;

// The library's connection loop with the helper's limits: a caller that is not the host program
// is dropped before anything is read from it, a request must arrive whole within a short time of
// its first byte, and an idle connection is closed soon. So a few slow or idle connections hold
// a worker only briefly.
class GuardedServer final : public httplib::Server
{
public:
    std::function<bool(socket_t)> admit;

    // Debian's compiled library listens with a backlog of 5. Listening again on the bound socket
    // only sets the backlog.
    void widenBacklog()
    {
#ifndef _WIN32
        ::listen(svr_sock_, HelperServer::kListenBacklog);
#endif
    }

private:
    bool process_and_close_socket(socket_t sock) override
    {
        bool ok = false;
        if (!admit || admit(sock)) {
            std::size_t count = keep_alive_max_count_;
            while (svr_sock_ != INVALID_SOCKET && count > 0 && DeadlineStream::waitReadable(sock, HelperServer::kIdleLimit)) {
                DeadlineStream stream(sock, DeadlineStream::Clock::now() + HelperServer::kRequestReadLimit, HelperServer::kWriteLimit);
                stream.limitHead(HelperServer::kMaxHeaderLines, HelperServer::kMaxHeadBytes);
                bool closed = false;
                t_servedStream = &stream;
                ok = process_request(stream, count == 1, closed, nullptr);
                t_servedStream = nullptr;
                // The rest of an oversized head is no next request.
                if (!ok || closed || stream.headTooLarge())
                    break;
                --count;
            }
        }
        DeadlineStream::shutdownAndClose(sock);
        return ok;
    }
};

} // namespace

std::size_t HelperServer::workerCount()
{
    return std::max(1u, std::thread::hardware_concurrency()) + kSpareWorkers;
}

struct HelperServer::Impl
{
    HelperOptions options;
    int boundPort = -1;
    GuardedServer server;

    bool isHostProgram(socket_t sock) const
    {
        DeadlineStream stream(sock, DeadlineStream::Clock::now(), kWriteLimit);
        std::string peerAddress, localAddress;
        int peerPort = 0, localPort = 0;
        stream.get_remote_ip_and_port(peerAddress, peerPort);
        stream.get_local_ip_and_port(localAddress, localPort);
        // A caller that has already hung up is dropped without a look (a flood of such
        // connections costs next to nothing); one the system cannot name yet is asked about again.
        for (int attempt = 0; attempt < kOwnerLookups; ++attempt) {
            if (DeadlineStream::peerHasClosed(sock))
                return false;
            const PeerVerdict verdict = judgePeer(peerAddress, peerPort, localAddress, localPort);
            if (verdict != PeerVerdict::unnamed)
                return verdict == PeerVerdict::host;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    static constexpr int kOwnerLookups = 20;

    // A privileged helper must not be reachable from a web page (which can send simple requests
    // to loopback addresses) nor through a name that resolves to loopback (DNS rebinding); other
    // local programs never get this far.
    std::optional<ApiResponse> refusal(const httplib::Request &req) const
    {
        if (req.has_header("Origin"))
            return ApiResponse{403, "Requests from web pages are not accepted"};
        if (req.get_header_value_count("Host") != 1
            || req.get_header_value("Host") != "127.0.0.1:" + std::to_string(boundPort))
            return ApiResponse{403, "The Host header does not name the helper"};
        return std::nullopt;
    }

    void handle(const httplib::Request &req, httplib::Response &res, const std::string &body, bool bodyTooLarge) const
    {
        ApiResponse answer;
        if (auto refused = refusal(req)) {
            answer = *refused;
        } else if (bodyTooLarge) {
            answer = ApiResponse{413, tooLargeText()};
        } else {
            ApiRequest request{req.method, req.target, std::nullopt, body};
            if (req.has_header("Content-Type"))
                request.contentType = req.get_header_value("Content-Type");
            answer = answerRequest(request);
        }
        res.status = answer.status;
        res.set_content(answer.body, answer.contentType.c_str());
    }

    // Reads the body through the library's reader so that chunked bodies are bounded too.
    void handleWithBody(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader) const
    {
        std::string body;
        bool tooLarge = false;
        const bool complete = reader([&](const char *data, std::size_t length) {
            if (body.size() + length > kMaxBodyBytes) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        tooLarge = tooLarge || res.status == 413;
        if (!complete && !tooLarge && !refusal(req) && req.method == "POST" && firstPathSegment(req.target) == "start") {
            res.status = 400;
            res.set_content("Request body read error: the body ended early or is malformed", kTextUtf8);
            return;
        }
        handle(req, res, body, tooLarge);
    }

    static std::string tooLargeText() { return "Request body larger than " + std::to_string(kMaxBodyBytes) + " bytes"; }
    static std::string headTooLargeText()
    {
        return "Request header fields larger than " + std::to_string(kMaxHeadBytes) + " bytes or more than "
            + std::to_string(kMaxHeaderLines) + " lines";
    }

    // Answers the server library produces on its own (before any route ran) get texts too.
    httplib::Server::HandlerResponse explainOwnRefusal(const httplib::Request &req, httplib::Response &res) const
    {
        if (t_servedStream && t_servedStream->headTooLarge()) {
            res.status = 431;
            res.set_content(headTooLargeText(), kTextUtf8);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 413) {
            res.set_content(tooLargeText(), kTextUtf8);
        } else if (res.status == 400 && (req.method == "CONNECT" || req.method == "TRACE" || req.method == "PRI")) {
            res.status = 405;
            res.set_content("HTTP method not allowed", kTextUtf8);
        } else {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        return httplib::Server::HandlerResponse::Handled;
    }
};

HelperServer::HelperServer(HelperOptions options)
    : impl_(std::make_unique<Impl>())
{
    impl_->options = options;
    setAllowedCoreFolder(options.coreFolder);
    GuardedServer &server = impl_->server;
    server.set_payload_max_length(kMaxBodyBytes);
    server.set_write_timeout(std::chrono::duration_cast<std::chrono::seconds>(kWriteLimit).count());
    server.new_task_queue = [] { return new httplib::ThreadPool(workerCount()); };
    // The library's default shares the port with any later socket of the same user
    // (SO_REUSEPORT), which would let another program take over part of the helper's calls.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
#ifdef _WIN32
        setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&yes), sizeof yes);
#else
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
    });

    // Routing is by the raw request target (first segment, no percent-decoding). The library's
    // own pattern routing is sidestepped: every request is handed to the one handler below.
    // A request without Content-Length or chunked coding has no body (the library would otherwise
    // wait for the connection to close).
    server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        auto &request = const_cast<httplib::Request &>(req);
        request.path = "/";
        if (!request.has_header("Content-Length") && !request.has_header("Transfer-Encoding"))
            request.headers.emplace("Content-Length", "0");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const Impl *impl = impl_.get();
    if (options.checkCaller)
        server.admit = [impl](socket_t sock) { return impl->isHostProgram(sock); };
    auto handler = [impl](const httplib::Request &req, httplib::Response &res) { impl->handle(req, res, {}, false); };
    auto bodyHandler = [impl](const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader) {
        impl->handleWithBody(req, res, reader);
    };
    server.Get("/", handler);
    server.Options("/", handler);
    server.Post("/", bodyHandler);
    server.Put("/", bodyHandler);
    server.Delete("/", bodyHandler);
    server.Patch("/", bodyHandler);
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [impl](const httplib::Request &req, httplib::Response &res) { return impl->explainOwnRefusal(req, res); }));
}

HelperServer::~HelperServer() = default;

int HelperServer::bind()
{
    const int port = impl_->options.port;
    if (port == 0)
        impl_->boundPort = impl_->server.bind_to_any_port("127.0.0.1");
    else
        impl_->boundPort = impl_->server.bind_to_port("127.0.0.1", port) ? port : -1;
    if (impl_->boundPort <= 0)
        impl_->boundPort = -1;
    else
        impl_->server.widenBacklog();
    return impl_->boundPort;
}

bool HelperServer::serve()
{
    return impl_->server.listen_after_bind();
}

void HelperServer::stop()
{
    impl_->server.stop();
}

} // namespace hub
