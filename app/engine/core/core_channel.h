#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <qcoro/qcorotask.h>

#include "common/completer.h"
#include "common/scheduler.h"
#include "core/core_control_server.h"
#include "core/core_calls.h"
#include "core/core_line_reader.h"
#include "core/core_message_decoder.h"
#include "core/helper_service_client.h"
#include "core/line_batcher.h"
#include "core/pending_calls.h"
#include "core/started_cores.h"
#include "models/core_messages.h"

class CoreEventHub;

// The loopback control channel to the proxy core. The application is the server: it listens on
// 127.0.0.1 with a port the system chooses, starts the core with that port as its only argument
// (directly, or through the helper service), and waits for the core to connect back. Every
// request, answer and event is one line of UTF-8 JSON on that connection.
//
// The service owns its parts and ties them together: the server (CoreControlServer), the wait of a
// start for its core (CoreConnectWait), the calls waiting for their answer (PendingCalls), the
// outgoing lines (LineBatcher) and the cores it started (StartedCores). It keeps the attached
// connection itself: what comes in on it, and its end.
//
// Only the core the application started may connect: a connection is accepted while a core is
// being started or runs, and only when the kernel's socket table shows that its other end belongs
// to the started process (or, for a core started through the helper service, to the core
// executable beside the host). Every other connection is closed at once.
class CoreChannel final : public CoreCalls
{
public:
    static constexpr Millis kDefaultTimeout{15000};
    static constexpr Millis kSendSocketWait{5000};
    static constexpr Millis kConnectWait{12000};
    static constexpr Millis kSocketCloseWait{3000};
    static constexpr Millis kProcessExitWait = StartedCores::kExitWait;
    static constexpr Millis kLateCleanup = PendingCalls::kLateCleanup;
    // The most the channel reads from its socket in one turn of the event loop: well under a
    // millisecond of copying. A window's loop turns about once per frame while it animates, a few
    // times a second under a software renderer: with slices of 128 KiB it read about 0.7 MB/s,
    // more than 15 s for the configuration or the proxies snapshot of 40,000 proxies.
    static constexpr qsizetype kReadSliceBytes = 1024 * 1024;
    // The longest line the channel takes from a core. The largest answers, a configuration read
    // back or the proxies snapshot of a 100,000-proxy profile, run to about 20-30 MB; a line past
    // this comes from a faulty core, which would otherwise fill the memory.
    static constexpr qsizetype kMaxLineBytes = 64 * 1024 * 1024;
    // How much of a starting core's error output is kept for the failure text and the log: its
    // last bytes, where the reason of an exit is.
    static constexpr qsizetype kErrorOutputTailBytes = 4 * 1024;

    struct Dependencies
    {
        std::shared_ptr<HelperServiceClient> helper = std::make_shared<AbsentHelperServiceClient>();
        // The core executable beside the host.
        std::function<QString()> corePath;
        // Receiver of decoded events (required); the owner outlives the channel.
        CoreEventHub *events = nullptr;
        // Binds the control server to 127.0.0.1 on a port the system chooses; replaced in tests
        // to make binding fail.
        std::function<bool(QTcpServer &)> listen;
    };

    explicit CoreChannel(Dependencies dependencies);
    ~CoreChannel() override;
    CoreChannel(const CoreChannel &) = delete;
    CoreChannel &operator=(const CoreChannel &) = delete;

    // One request: the answer, or nothing on time-out, send failure, a cleared table or an answer
    // of another kind than `kind` accepts.
    QCoro::Task<std::optional<ActionResult>> invoke(ActionMethod method, Json data = nullptr,
                                                   Millis timeout = kDefaultTimeout,
                                                   AnswerKind kind = AnswerKind::any);
    QCoro::Task<void> sendMessage(std::string text);
    void handleResult(ActionResult result);

    QCoro::Task<bool> shutdown(bool waitForSocketClose);
    QCoro::Task<bool> destroy();
    QCoro::Task<std::string> preload();
    QCoro::Task<void> start();

    void setHelperServiceClient(std::shared_ptr<HelperServiceClient> client);

    // True while a core socket is attached (never between destroy() and the next start).
    bool isAttached() const { return !m_closed && m_socketCompleter.isCompleted(); }

    // CoreCalls. Between destroy() and the next start the future is already complete,
    // with no socket: a call made then ends at once instead of waiting for whichever core this
    // process starts next.
    Future<QPointer<QTcpSocket>> socketFuture() const override;
    QCoro::Task<std::optional<ActionResult>> invokeAttached(ActionMethod method, Json data, Millis timeout,
                                                            AnswerKind kind) override;

    // The listening port, 0 while there is no server (tests, benchmarks).
    QCoro::Task<quint16> serverPort();
    // The process id of the core started directly, 0 when none.
    qint64 ownedProcessId() const;
    // Kills every core this service started that may still run (also one whose stop is still
    // waiting for it to end) and waits briefly for each. The last step before the application
    // exits: no exit path may leave a core serving a proxy nobody manages.
    void killStartedCores();
    std::size_t pendingRequestCount() const { return m_pending.size(); }
    // The ids ("<method>#<number>") of the calls waiting for their answer.
    std::vector<std::string> pendingRequestIds() const { return m_pending.ids(); }

private:
    bool isStartedCore(const QTcpSocket &socket) const;
    QString corePath() const;
    QCoro::Task<void> attachSocket(QPointer<QTcpSocket> socket);
    void attachSocketInternal(QTcpSocket *socket);
    void onLine(CoreLine line);
    void dropOverlongLine(QTcpSocket *socket);
    QCoro::Task<void> handleLargeLine(CoreLine line);
    void deliverLine(CoreMessageDecoder::DecodedLine decoded);
    void onSocketEnd(QTcpSocket *socket);
    void destroySocket();
    void handleInvokeCrashEvent(const std::string &message);
    QCoro::Task<void> cleanupFailedStart();
    Future<std::optional<std::string>> beginConnectionWait(const QString &arg);
    CoreEventHub &events();

    Dependencies m_deps;
    Completer<QPointer<QTcpSocket>> m_socketCompleter;
    QPointer<QTcpSocket> m_attached; // the socket m_socketCompleter holds
    Future<void> m_attachChain;
    Completer<bool> m_socketDoneCompleter;
    PendingCalls m_pending;
    LineBatcher m_writer{std::size_t(kReadSliceBytes)};
    std::set<QTcpSocket *> m_destroyedSockets;
    StartedCores m_cores;
    bool m_helperOwned = false;
    // A start through the helper service is under way: its core may connect before the service
    // has answered.
    bool m_expectHelperCore = false;
    // Between destroy() and the next start: nothing waits for a core, calls and sends fail at once.
    bool m_closed = false;
    Completer<QPointer<QTcpSocket>> m_closedSocket;
    CoreControlServer m_server;
    // Timers and detached coroutines check this, so a destroyed service is never touched.
    std::shared_ptr<bool> m_alive;
};
