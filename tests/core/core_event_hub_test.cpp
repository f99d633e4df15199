#include "core_fixture.h"
#include "common/completer.h"
#include "core/log_redaction.h"
#include "core/socket_peer.h"

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(CoreEventHubTest, DeliversLaterInOrderToEachRegistration)
{
    CoreEventHub manager;
    RecordingListener twice;
    RecordingListener once;
    manager.addListener(&twice);
    manager.addListener(&twice);
    manager.addListener(&once);
    manager.removeListener(&twice); // one registration of it remains

    manager.sendEvent(CoreEvent{CoreEventType::crash, "first"});
    manager.sendEvent(CoreEvent{CoreEventType::loaded, "provider"});
    manager.sendEvent(CoreEvent{CoreEventType::crash, "second"});
    EXPECT_TRUE(once.crashes.empty()) << "never inside the sender's call";
    ASSERT_TRUE(waitUntil([&] { return once.crashes.size() == 2; }));
    EXPECT_EQ(once.crashes, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(twice.crashes, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(once.loaded, std::vector<std::string>{"provider"});
}

// A listener goes away (its component is destroyed) while an earlier listener of the same pass
// still waits: it must not be called any more.
TEST(CoreEventHubTest, ListenerRemovedDuringAPassIsNotCalled)
{
    struct WaitingListener : RecordingListener
    {
        Completer<void> release;
        bool entered = false;
        QCoro::Task<void> onCrash(std::string message) override
        {
            entered = true;
            auto wait = release.future();
            co_await wait;
            crashes.push_back(std::move(message));
        }
    };
    CoreEventHub manager;
    WaitingListener first;
    RecordingListener second;
    manager.addListener(&first);
    manager.addListener(&second);

    manager.sendEvent(CoreEvent{CoreEventType::crash, "gone"});
    ASSERT_TRUE(waitUntil([&] { return first.entered; }));
    manager.removeListener(&second); // its owner is being destroyed
    first.release.complete();
    EXPECT_EQ(first.crashes, std::vector<std::string>{"gone"});
    EXPECT_TRUE(second.crashes.empty());

    // The remaining listener still gets the next event.
    manager.sendEvent(CoreEvent{CoreEventType::loaded, "provider"});
    ASSERT_TRUE(waitUntil([&] { return first.loaded.size() == 1; }));
}

TEST(CoreEventHubTest, BadPayloadSkipsOnlyThatEvent)
{
    CoreEventHub manager;
    RecordingListener listener;
    manager.addListener(&listener);
    std::vector<std::string> lines;
    auto previous = commonPrint().setSink([&](const std::string &line) { lines.push_back(line); });
    manager.sendEvent(CoreEvent{CoreEventType::log, Json{{"LogLevel", "loud"}}});
    manager.sendEvent(CoreEvent{CoreEventType::crash, Json{{"not", "text"}}});
    manager.sendEvent(CoreEvent{CoreEventType::log, Json{{"LogLevel", "error"}, {"Payload", "boom"}}});
    waitUntil([&] { return !listener.logs.empty(); });
    commonPrint().setSink(previous);
    ASSERT_EQ(listener.logs.size(), 1u);
    EXPECT_EQ(listener.logs[0].payload, "boom");
    EXPECT_TRUE(listener.crashes.empty());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("[CORE_EVENT] dispatch failed: ", 0), 0u);
}

TEST(LogRedactionTest, AddressesLoseUserInfoQueryAndFragment)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"GET https://sub.example.com/api/v1/client?token=s3cret failed",
         "GET https://sub.example.com/api/v1/client failed"},
        {"proxy http://user:pass@127.0.0.1:7890/x#frag", "proxy http://127.0.0.1:7890/x"},
        {"two: \"https://a.example/?k=1\" and ftp://b.example/p?q", "two: \"https://a.example/\" and ftp://b.example/p"},
        {"no address here?x=1", "no address here?x=1"},
        {"https://host?only=query", "https://host"},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(LogRedaction::redactAddresses(input), expected) << input;
}

// A connection of this process to itself over 127.0.0.1; `accepted` is the listening side's end.
struct LoopbackConnection
{
    QTcpServer server;
    QTcpSocket client;
    QTcpSocket *accepted = nullptr;

    bool open()
    {
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!waitUntil([&] { return server.hasPendingConnections(); }))
            return false;
        accepted = server.nextPendingConnection();
        return accepted != nullptr;
    }
};

TEST(SocketPeerTest, FindsTheProcessOnTheOtherEndOfALoopbackConnection)
{
    LoopbackConnection connection;
    ASSERT_TRUE(connection.open());
    QTcpSocket *accepted = connection.accepted;

    const auto inode = SocketPeer::loopbackSocketInode(accepted->peerPort(), accepted->localPort());
    ASSERT_TRUE(inode.has_value());
    EXPECT_TRUE(SocketPeer::processHoldsSocket(getpid(), *inode));
    EXPECT_FALSE(SocketPeer::processHoldsSocket(getppid(), *inode));
    EXPECT_EQ(SocketPeer::socketOwner(*inode), getpid());
    EXPECT_EQ(SocketPeer::processExecutable(getpid()), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    // The server's own end is not the peer's.
    EXPECT_NE(SocketPeer::loopbackSocketInode(accepted->localPort(), accepted->peerPort()), inode);
    EXPECT_FALSE(SocketPeer::loopbackSocketInode(accepted->peerPort(), 1).has_value());
}

// Thousands of loopback connections opened and closed beside the one looked up, as a busy machine
// (or the test suite) has: the lookup must still find it every time.
TEST(SocketPeerTest, FindsThePeerWhileOtherLoopbackConnectionsComeAndGo)
{
    LoopbackConnection connection;
    ASSERT_TRUE(connection.open());
    QTcpSocket *accepted = connection.accepted;

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 64), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> churned{0};
    // The accepting end closes first, so the closing sockets linger in the table without holding
    // the machine's outgoing ports.
    std::thread churn([&] {
        while (!stop) {
            const int outgoing = ::socket(AF_INET, SOCK_STREAM, 0);
            if (::connect(outgoing, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
                const int incoming = ::accept(listener, nullptr, nullptr);
                if (incoming >= 0)
                    ::close(incoming);
                ++churned;
            }
            ::close(outgoing);
        }
    });
    int missed = 0;
    int lookups = 0;
    while (churned < 6000 || lookups < 100) {
        ++lookups;
        if (!SocketPeer::loopbackSocketInode(accepted->peerPort(), accepted->localPort()))
            ++missed;
    }
    stop = true;
    churn.join();
    ::close(listener);
    EXPECT_EQ(missed, 0) << lookups << " lookups beside " << churned << " short connections";
}

} // namespace
