#pragma once

// A plain TCP server on 127.0.0.1 for tests that need a peer misbehaving at the byte level: each
// connection is served on a thread of its own with blocking writes, so the client's reading alone
// sets the pace.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class ThreadPerClientServer
{
public:
    ThreadPerClientServer(const ThreadPerClientServer &) = delete;
    ThreadPerClientServer &operator=(const ThreadPerClientServer &) = delete;
    virtual ~ThreadPerClientServer() { stop(); }

    int port() const { return m_port; }
    int connections() const { return m_connections; }

protected:
    ThreadPerClientServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
    }

    // Starts accepting; called by the derived class once it is complete, since the threads call
    // serve().
    void start() { m_acceptor = std::thread([this] { acceptLoop(); }); }

    // Ends the accepting and every connection's thread; the derived class's destructor calls it
    // first, while serve() still exists.
    void stop()
    {
        m_stopping = true;
        if (m_acceptor.joinable())
            m_acceptor.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(m_workersMutex);
            workers.swap(m_workers);
        }
        for (auto &worker : workers)
            worker.join();
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
    }

    bool stopping() const { return m_stopping; }

    // The request's head (up to the blank line), or what came before the client went away.
    std::string readHead(int client) const
    {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && !m_stopping) {
            pollfd ready{client, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0)
                continue;
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            head.append(buffer, std::size_t(got));
        }
        return head;
    }

    // One connection, on its own thread; the server closes the socket afterwards.
    virtual void serve(int client) = 0;

private:
    void acceptLoop()
    {
        while (!m_stopping) {
            pollfd ready{m_listener, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0)
                continue;
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++m_connections;
            std::lock_guard<std::mutex> lock(m_workersMutex);
            m_workers.emplace_back([this, client] {
                serve(client);
                ::close(client);
            });
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::mutex m_workersMutex;
    std::vector<std::thread> m_workers;
    std::thread m_acceptor;
};
