#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>
#include <string_view>

#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <qcoro/qcorotask.h>

#include "common/completer.h"
#include "common/scheduler.h"
#include "core/core_handler_interface.h"
#include "core/core_line_reader.h"
#include "core/core_message_decoder.h"
#include "core/helper_service_client.h"
#include "models/core_messages.h"

class CoreEventManager;

// The loopback control channel to the proxy core. The application is the server: it listens on
// 127.0.0.1 with a port the system chooses, starts the core with that port as its only argument
// (directly, or through the helper service), and waits for the core to connect back. Every
// request, answer and event is one line of UTF-8 JSON on that connection.
//
// Only the core the application started may connect: a connection is accepted while a core is
// being started or runs, and only when the kernel's socket table shows that its other end belongs
// to the started process (or, for a core started through the helper service, to the core
// executable beside the host). Every other connection is closed at once.
class CoreService final : public CoreHandlerInterface
{
public:
    static constexpr Millis kDefaultTimeout{15000};
    static constexpr Millis kSendSocketWait{5000};
    static constexpr Millis kConnectWait{12000};
    static constexpr Millis kSocketCloseWait{3000};
    static constexpr Millis kProcessExitWait{3000};
    static constexpr Millis kLateCleanup{300};
    // The most the channel reads from its socket in one turn of the event loop.
    static constexpr qsizetype kReadSliceBytes = 128 * 1024;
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
        // Receiver of decoded events; the process-wide manager when null.
        CoreEventManager *events = nullptr;
        // Binds the control server to 127.0.0.1 on a port the system chooses; replaced in tests
        // to make binding fail.
        std::function<bool(QTcpServer &)> listen;
    };

    explicit CoreService(Dependencies dependencies);
    ~CoreService() override;
    CoreService(const CoreService &) = delete;
    CoreService &operator=(const CoreService &) = delete;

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

    // CoreHandlerInterface. Between destroy() and the next start the future is already complete,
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
    std::size_t pendingRequestCount() const { return m_pendingRequests.size(); }
    // The ids ("<method>#<number>") of the calls waiting for their answer.
    std::vector<std::string> pendingRequestIds() const;

private:
    struct Pending
    {
        Completer<std::optional<ActionResult>> completer;
        AnswerKind kind = AnswerKind::any;
        // The queue of m_deadlines holding this call's deadline.
        qint64 queue = 0;
        bool expired = false;
    };
    struct Deadline
    {
        qint64 at = 0; // monotonic ms
        std::string id;
    };
    struct DeadlineQueue
    {
        std::deque<Deadline> entries;
        // Entries whose call was answered while not at the front: only then does taking the
        // front off need a look into the table.
        std::size_t answeredBehind = 0;
    };
    // The queue of the entries kept past their caller's deadline for a late answer.
    static constexpr qint64 kLateQueue = -1;

    void addDeadline(qint64 timeout, const std::string &id);
    void dropAnsweredDeadline(qint64 queue, const std::string &id);
    void armDeadlineTimer();
    void onDeadlineTimer();
    QCoro::Task<void> initServer();
    QTcpServer *bindAttempt();
    bool listenOn(QTcpServer &server);
    QCoro::Task<QTcpServer *> bindAttemptTask(std::shared_ptr<bool> alive);
    static void deleteSocketFile() {}
    void onNewConnection(QTcpSocket *socket);
    bool isStartedCore(const QTcpSocket &socket) const;
    QCoro::Task<void> attachSocket(QPointer<QTcpSocket> socket);
    void attachSocketInternal(QTcpSocket *socket);
    void onLine(CoreLine line);
    void dropOverlongLine(QTcpSocket *socket);
    QCoro::Task<void> handleLargeLine(CoreLine line);
    void deliverLine(CoreMessageDecoder::DecodedLine decoded);
    // Sends one line on the attached socket: written at once when it is the first since the
    // channel last read or flushed, else gathered into the one posted flush of this turn.
    void queueLine(QTcpSocket *socket, std::string_view text);
    // The same in two steps, for a line built straight into the buffer: the buffer to append the
    // line to, then the line's end.
    std::string &outgoingFor(QTcpSocket *socket);
    void endLine();
    void flushOutgoing();
    void onSocketEnd(QTcpSocket *socket);
    void destroySocket();
    void handleInvokeCrashEvent(const std::string &message);
    void clearCompleter();
    QCoro::Task<void> stopOwnedProcess();
    QCoro::Task<void> cleanupFailedStart();
    Future<std::optional<std::string>> beginConnectionWait(const QString &arg);
    static QCoro::Task<void> notifyOnAttach(Future<QPointer<QTcpSocket>> socket,
                                            std::function<void(std::optional<std::string>)> finish);
    CoreEventManager &events();

    Dependencies m_deps;
    Completer<QTcpServer *> m_serverCompleter;
    Completer<QPointer<QTcpSocket>> m_socketCompleter;
    QPointer<QTcpSocket> m_attached; // the socket m_socketCompleter holds
    Future<void> m_attachChain;
    Completer<bool> m_socketDoneCompleter;
    std::unordered_map<std::string, Pending> m_pendingRequests;
    // Every pending call's next deadline, one queue per time-out (and one for the late entries),
    // each in send order and so earliest first: a call adds to the back, an answer takes the
    // answered entries off the front, and one scheduler timer stands for the earliest front, so
    // thousands of calls in flight cost one timer and no ordered insert each.
    std::map<qint64, DeadlineQueue> m_deadlines;
    TimerHandle m_deadlineTimer;
    qint64 m_deadlineTimerAt = 0;
    // Lines sent in one turn of the event loop go out together, in one write, at the start of the
    // next turn: a burst of calls costs one wake-up and one system call.
    std::string m_outgoing;
    QPointer<QTcpSocket> m_outgoingSocket;
    bool m_flushPosted = false;
    // A line went out at once since the channel last read or flushed: the next ones are gathered.
    // A lone call per answer (the usual traffic) so costs no posted flush, no extra wake-up.
    bool m_wroteAtOnce = false;
    QObject m_flushContext;
    std::set<QTcpSocket *> m_destroyedSockets;
    QProcess *m_ownedProcess = nullptr;
    // Cores taken out of m_ownedProcess whose stop still waits for them to end.
    std::set<QProcess *> m_stoppingProcesses;
    bool m_helperOwned = false;
    // A start through the helper service is under way: its core may connect before the service
    // has answered.
    bool m_expectHelperCore = false;
    // Between destroy() and the next start: nothing waits for a core, calls and sends fail at once.
    bool m_closed = false;
    Completer<QPointer<QTcpSocket>> m_closedSocket;
    std::unique_ptr<QTcpServer> m_server;
    // Timers and detached coroutines check this, so a destroyed service is never touched.
    std::shared_ptr<bool> m_alive;
};

// The process-wide channel, created on first use with the helper service absent and the core
// beside the host.
CoreService &coreService();
