#include "core_service.h"

#include <algorithm>

#include <QFileInfo>
#include <QHostAddress>

#include "common/app_path.h"
#include "common/background.h"
#include "common/common_print.h"
#include "common/future_ext.h"
#include "common/retry.h"
#include "common/string_extension.h"
#include "common/utils.h"
#include "core/core_event_manager.h"
#include "core/core_message_decoder.h"
#include "core/core_process_guard.h"
#include "core/error_output_tail.h"
#include "core/log_redaction.h"
#include "core/socket_peer.h"

namespace {
Future<void> completedFuture()
{
    Completer<void> done;
    done.complete();
    return done.future();
}

QCoro::Task<bool> completesWithin(Future<void> future, Millis limit)
{
    co_return co_await FutureExt::withTimeout<bool>(
        [](Future<void> f) -> QCoro::Task<bool> {
            co_await f;
            co_return true;
        }(std::move(future)),
        limit, []() { return false; });
}

} // namespace

CoreService::CoreService(Dependencies dependencies)
    : m_deps(std::move(dependencies)), m_attachChain(completedFuture()), m_alive(std::make_shared<bool>(true))
{
    m_closedSocket.complete(QPointer<QTcpSocket>());
    if (!m_deps.helper)
        m_deps.helper = std::make_shared<AbsentHelperServiceClient>();
    initServer();
}

CoreService::~CoreService()
{
    *m_alive = false;
    if (m_attached)
        m_attached->disconnect();
    killStartedCores();
    for (QProcess *process : std::exchange(m_stoppingProcesses, {})) {
        process->disconnect();
        delete process;
    }
    if (m_ownedProcess) {
        m_ownedProcess->disconnect();
        delete m_ownedProcess;
    }
}

void CoreService::killStartedCores()
{
    std::vector<QProcess *> processes(m_stoppingProcesses.begin(), m_stoppingProcesses.end());
    if (m_ownedProcess)
        processes.push_back(m_ownedProcess);
    for (QProcess *process : processes) {
        if (process->state() == QProcess::NotRunning)
            continue;
        commonPrint().log("Killing the core before the application ends");
        process->kill();
        process->waitForFinished(int(kProcessExitWait.count()));
    }
}

CoreEventManager &CoreService::events()
{
    return m_deps.events ? *m_deps.events : coreEventManager();
}

void CoreService::setHelperServiceClient(std::shared_ptr<HelperServiceClient> client)
{
    m_deps.helper = client ? std::move(client) : std::make_shared<AbsentHelperServiceClient>();
}

Future<QPointer<QTcpSocket>> CoreService::socketFuture() const
{
    return m_closed ? m_closedSocket.future() : m_socketCompleter.future();
}

// ---- server and attaching --------------------------------------------------------------------

QCoro::Task<void> CoreService::initServer()
{
    const std::shared_ptr<bool> alive = m_alive;
    try {
        // Named: a capturing closure created inside a co_await expression is destroyed twice by
        // this compiler (see docs/architecture.md).
        auto attempt = [this, alive]() { return bindAttemptTask(alive); };
        auto noServer = [](QTcpServer *server) { return server == nullptr; };
        QTcpServer *server = co_await retry(noServer, attempt);
        if (!*alive)
            co_return;
        if (!m_serverCompleter.isCompleted())
            m_serverCompleter.complete(server);
    } catch (...) {
        if (!*alive)
            co_return;
        commonPrint().log("Core server initialization failed: " + describeException(std::current_exception()));
        if (!m_serverCompleter.isCompleted())
            m_serverCompleter.complete(nullptr);
    }
}

QCoro::Task<QTcpServer *> CoreService::bindAttemptTask(std::shared_ptr<bool> alive)
{
    QTcpServer *server = nullptr;
    if (*alive)
        server = bindAttempt();
    co_return server;
}

QTcpServer *CoreService::bindAttempt()
{
    deleteSocketFile();
    auto server = std::make_unique<QTcpServer>();
    if (!listenOn(*server))
        return nullptr;
    QObject::connect(server.get(), &QTcpServer::newConnection, server.get(), [this, raw = server.get()]() {
        while (QTcpSocket *socket = raw->nextPendingConnection())
            onNewConnection(socket);
    });
    m_server = std::move(server);
    return m_server.get();
}

bool CoreService::listenOn(QTcpServer &server)
{
    return m_deps.listen ? m_deps.listen(server) : server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
}

void CoreService::onNewConnection(QTcpSocket *socket)
{
    if (!isStartedCore(*socket)) {
        // Not the core we started: it must not read paths or forge answers.
        commonPrint().log("Core connection refused: the peer is not the started core");
        socket->abort();
        socket->deleteLater();
        return;
    }
    attachSocket(QPointer<QTcpSocket>(socket));
}

bool CoreService::isStartedCore(const QTcpSocket &socket) const
{
    if (!m_ownedProcess && !m_helperOwned && !m_expectHelperCore)
        return false;
    const auto inode = SocketPeer::loopbackSocketInode(socket.peerPort(), socket.localPort());
    if (!inode)
        return false;
    if (m_ownedProcess && SocketPeer::processHoldsSocket(m_ownedProcess->processId(), *inode))
        return true;
    if (m_helperOwned || m_expectHelperCore) {
        const auto owner = SocketPeer::socketOwner(*inode);
        if (!owner)
            return false;
        const QString core = QFileInfo(m_deps.corePath ? m_deps.corePath() : appPath().bundledCorePath()).canonicalFilePath();
        if (!core.isEmpty() && SocketPeer::processExecutable(*owner) == core)
            return true;
        // The helper runs a sealed in-memory copy of the core, which has no path: such a core
        // counts when its parent runs the helper beside the host.
        const QString helper = QFileInfo(appPath().helperPath()).canonicalFilePath();
        const auto parent = SocketPeer::parentProcess(*owner);
        return parent && !helper.isEmpty() && SocketPeer::processExecutable(*parent) == helper;
    }
    return false;
}

QCoro::Task<void> CoreService::attachSocket(QPointer<QTcpSocket> socket)
{
    const std::shared_ptr<bool> alive = m_alive;
    Future<void> previous = m_attachChain;
    Completer<void> link;
    m_attachChain = link.future();
    co_await previous;
    if (!*alive)
        co_return;
    try {
        if (!socket)
            throw AppError("the connection is gone");
        attachSocketInternal(socket);
    } catch (...) {
        commonPrint().log("Core socket attach failed: " + describeException(std::current_exception()));
        if (socket)
            socket->abort();
    }
    link.complete();
}

void CoreService::attachSocketInternal(QTcpSocket *socket)
{
    if (m_attached && m_attached->state() == QAbstractSocket::ConnectedState)
        commonPrint().log("Core connection replaced: the started core connected again");
    destroySocket();
    if (m_socketCompleter.isCompleted()) {
        socket->close();
        return;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // An answer of megabytes is taken in slices, one per turn of the event loop, and joined on a
    // worker: one whole read (and its copy) would hold the loop for as long as it takes.
    socket->setReadBufferSize(kReadSliceBytes);
    auto reader = std::make_shared<CoreLineReader>(kMaxLineBytes);
    auto readAvailable = [this, alive = m_alive, reader, socket]() {
        // Never more than the read buffer holds; read(max) would allocate the whole slice per answer.
        const QByteArray bytes = socket->readAll();
        m_wroteAtOnce = false;
        if (reader->overflowed())
            return;
        const bool withinLimit = reader->feed(bytes, [&](CoreLine line) {
            if (*alive)
                onLine(std::move(line));
        });
        if (!withinLimit && *alive)
            dropOverlongLine(socket);
    };
    QObject::connect(socket, &QTcpSocket::readyRead, socket, readAvailable);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, alive = m_alive, socket]() {
        if (*alive)
            onSocketEnd(socket);
        socket->deleteLater();
    });
    m_attached = socket;
    m_socketCompleter.complete(QPointer<QTcpSocket>(socket));
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(socket, readAvailable, Qt::QueuedConnection);
}

namespace {
// Lines this long are joined, checked and parsed on a worker (a configuration answer runs to
// megabytes).
constexpr qsizetype kBackgroundLineBytes = 32 * 1024;
} // namespace

void CoreService::onLine(CoreLine line)
{
    if (line.size() >= kBackgroundLineBytes) {
        handleLargeLine(std::move(line));
        return;
    }
    deliverLine(line.withBytes([](QByteArrayView bytes) { return CoreMessageDecoder::decode(bytes); }));
}

QCoro::Task<void> CoreService::handleLargeLine(CoreLine line)
{
    const std::shared_ptr<bool> alive = m_alive;
    // On a worker, so it may finish after later short lines; the parsed value is handed over,
    // never copied.
    auto decoding = runInBackground([owned = std::move(line)] {
        return owned.withBytes([](QByteArrayView bytes) { return CoreMessageDecoder::decode(bytes); });
    });
    CoreMessageDecoder::DecodedLine decoded = co_await std::move(decoding);
    if (*alive)
        deliverLine(std::move(decoded));
}

void CoreService::deliverLine(CoreMessageDecoder::DecodedLine decoded)
{
    if (!decoded.readError.empty()) {
        commonPrint().log("Core socket read failed: " + decoded.readError);
        return;
    }
    try {
        if (!decoded.result)
            throw AppError(decoded.parseError);
        handleResult(std::move(*decoded.result));
    } catch (...) {
        commonPrint().log("Core response parse failed: " + describeException(std::current_exception()));
    }
}

void CoreService::handleResult(ActionResult result)
{
    if (!result.id)
        return;
    if (CoreMessageDecoder::isEvent(result)) {
        events().sendEvent(CoreMessageDecoder::event(result));
        return;
    }
    auto it = m_pendingRequests.find(*result.id);
    if (it == m_pendingRequests.end())
        return; // its caller has given up or was cleared
    if (!hasKind(result, it->second.kind)) {
        // Left to the caller's time-out, whose clean-up removes the entry.
        throw AppError("the answer to " + *result.id + " is not of the expected kind");
    }
    Pending pending = std::move(it->second);
    m_pendingRequests.erase(it);
    dropAnsweredDeadline(pending.queue, *result.id);
    if (!pending.completer.isCompleted())
        pending.completer.complete(std::move(result));
}

void CoreService::dropOverlongLine(QTcpSocket *socket)
{
    const std::string message = "the core sent a line of more than " + std::to_string(kMaxLineBytes / (1024 * 1024))
                                + " MiB; its connection was dropped";
    commonPrint().log("Core connection dropped: " + message);
    if (m_attached.data() == socket) {
        // Its end is this crash, reported once here, not again as "socket done".
        destroySocket();
        clearCompleter();
        handleInvokeCrashEvent(message);
    } else if (socket->state() != QAbstractSocket::UnconnectedState) {
        m_destroyedSockets.insert(socket);
        socket->abort();
    }
}

void CoreService::onSocketEnd(QTcpSocket *socket)
{
    if (m_destroyedSockets.erase(socket) == 0)
        handleInvokeCrashEvent("socket done");
    if (!m_socketDoneCompleter.isCompleted())
        m_socketDoneCompleter.complete(true);
}

void CoreService::destroySocket()
{
    if (!m_socketCompleter.isCompleted())
        return;
    QPointer<QTcpSocket> socket = std::exchange(m_attached, nullptr);
    m_socketCompleter = Completer<QPointer<QTcpSocket>>();
    if (socket && socket->state() != QAbstractSocket::UnconnectedState) {
        m_destroyedSockets.insert(socket.data());
        socket->abort();
    }
}

void CoreService::handleInvokeCrashEvent(const std::string &message)
{
    events().sendEvent(CoreEvent{CoreEventType::crash, message});
}

std::vector<std::string> CoreService::pendingRequestIds() const
{
    std::vector<std::string> ids;
    ids.reserve(m_pendingRequests.size());
    for (const auto &[id, entry] : m_pendingRequests)
        ids.push_back(id);
    return ids;
}

void CoreService::clearCompleter()
{
    // Callers resume inside complete() and may send again: empty the table first.
    auto pending = std::exchange(m_pendingRequests, {});
    m_deadlines.clear();
    m_deadlineTimer.cancel();
    m_deadlineTimerAt = 0;
    for (auto &[id, entry] : pending)
        entry.completer.safeComplete();
}

// ---- requests --------------------------------------------------------------------------------

QCoro::Task<std::optional<ActionResult>> CoreService::invoke(ActionMethod method, Json data, Millis timeout,
                                                             AnswerKind kind)
{
    std::string id(enumText(method));
    id += '#';
    id += Utils::id();
    const Completer<std::optional<ActionResult>> result;
    const qint64 queue = std::max<qint64>(0, timeout.count());
    if (!m_closed && m_attached && m_attached->state() == QAbstractSocket::ConnectedState) {
        // The usual case, a core attached: the line is built straight into the outgoing buffer
        // and goes without the send's own waiting. Data that cannot be written throws before
        // anything is registered.
        appendActionLine(outgoingFor(m_attached.data()), method, data, id);
        m_pendingRequests.emplace(id, Pending{result, kind, queue});
        endLine();
        addDeadline(queue, id);
        // The only waiter: the answer is moved out, not copied.
        co_return co_await result.future().take();
    }

    std::string line;
    appendActionLine(line, method, data, id);
    m_pendingRequests.emplace(id, Pending{result, kind, queue});
    const std::shared_ptr<bool> alive = m_alive;
    std::optional<std::string> sendError;
    try {
        co_await sendMessage(std::move(line));
    } catch (...) {
        sendError = describeException(std::current_exception());
    }
    if (sendError) {
        commonPrint().log("Core request " + id + " send failed: " + *sendError);
        if (*alive)
            m_pendingRequests.erase(id);
        co_return std::nullopt;
    }
    // At the deadline (counted from the send) the caller gets nothing; 300 ms later the entry
    // goes, so an answer in between still finds (and drops) it.
    if (*alive && !result.isCompleted() && m_pendingRequests.contains(id))
        addDeadline(queue, id);
    co_return co_await result.future().take();
}

void CoreService::addDeadline(qint64 queue, const std::string &id)
{
    const qint64 at = scheduler().monotonicMs() + queue;
    m_deadlines[queue].entries.push_back(Deadline{at, id});
    if (m_deadlineTimerAt == 0 || at < m_deadlineTimerAt)
        armDeadlineTimer();
}

void CoreService::dropAnsweredDeadline(qint64 queue, const std::string &id)
{
    // Answers mostly come in send order, so the answered entry is usually the front one and no
    // look-up is needed. The timer stays armed: when it fires with nothing due it re-arms for the
    // next deadline.
    auto it = m_deadlines.find(queue);
    if (it == m_deadlines.end())
        return;
    DeadlineQueue &q = it->second;
    if (q.entries.empty() || q.entries.front().id != id) {
        ++q.answeredBehind;
        return;
    }
    q.entries.pop_front();
    while (q.answeredBehind > 0 && !q.entries.empty() && !m_pendingRequests.contains(q.entries.front().id)) {
        q.entries.pop_front();
        --q.answeredBehind;
    }
}

void CoreService::armDeadlineTimer()
{
    m_deadlineTimer.cancel();
    m_deadlineTimerAt = 0;
    std::optional<qint64> earliest;
    for (const auto &[key, queue] : m_deadlines)
        if (!queue.entries.empty() && (!earliest || queue.entries.front().at < *earliest))
            earliest = queue.entries.front().at;
    if (!earliest)
        return;
    const qint64 at = *earliest;
    m_deadlineTimerAt = at;
    m_deadlineTimer = scheduler().singleShot(Millis(std::max<qint64>(0, at - scheduler().monotonicMs())),
                                             [this, alive = m_alive] {
                                                 if (*alive)
                                                     onDeadlineTimer();
                                             });
}

void CoreService::onDeadlineTimer()
{
    m_deadlineTimerAt = 0;
    const qint64 now = scheduler().monotonicMs();
    std::vector<Completer<std::optional<ActionResult>>> due;
    // The late queue comes first (its key is the smallest), so the entries moved into it below
    // wait their full 300 ms.
    for (auto &[key, queue] : m_deadlines) {
        while (!queue.entries.empty() && queue.entries.front().at <= now) {
            Deadline entry = std::move(queue.entries.front());
            queue.entries.pop_front();
            auto it = m_pendingRequests.find(entry.id);
            if (it == m_pendingRequests.end()) {
                queue.answeredBehind -= std::min<std::size_t>(queue.answeredBehind, 1);
                continue;
            }
            due.push_back(it->second.completer);
            if (it->second.expired) {
                m_pendingRequests.erase(it);
                continue;
            }
            it->second.expired = true;
            it->second.queue = kLateQueue;
            // Fired in time order, so the late queue stays in order too.
            m_deadlines[kLateQueue].entries.push_back(Deadline{now + kLateCleanup.count(), std::move(entry.id)});
        }
    }
    armDeadlineTimer();
    // Callers resume inside safeComplete and may send again: the tables are consistent first.
    for (auto &completer : due)
        completer.safeComplete();
}

QCoro::Task<std::optional<ActionResult>> CoreService::invokeAttached(ActionMethod method, Json data, Millis timeout,
                                                                     AnswerKind kind)
{
    return invoke(method, std::move(data), timeout, kind);
}

QCoro::Task<void> CoreService::sendMessage(std::string text)
{
    if (m_closed)
        throw AppError("SocketException: the core channel is closed");
    auto socket = co_await waitForSocket(m_socketCompleter.future(), kSendSocketWait);
    if (!socket)
        throw AppError("TimeoutException: no core attached within 5 s");
    if (!*socket || (*socket)->state() != QAbstractSocket::ConnectedState)
        throw AppError("SocketException: the core socket is closed");
    queueLine(socket->data(), text);
}

void CoreService::queueLine(QTcpSocket *socket, std::string_view text)
{
    outgoingFor(socket).append(text);
    endLine();
}

std::string &CoreService::outgoingFor(QTcpSocket *socket)
{
    if (m_outgoingSocket.data() != socket) {
        flushOutgoing();
        m_outgoingSocket = socket;
    }
    return m_outgoing;
}

void CoreService::endLine()
{
    m_outgoing += '\n';
    if (m_flushPosted)
        return;
    // The first line goes out at once, so a lone call waits for no turn of the loop; the lines
    // that follow it before the channel reads again are gathered and written by one posted flush.
    if (!m_wroteAtOnce) {
        m_wroteAtOnce = true;
        flushOutgoing();
        return;
    }
    m_flushPosted = true;
    QMetaObject::invokeMethod(
        &m_flushContext,
        [this, alive = m_alive] {
            if (!*alive)
                return;
            m_wroteAtOnce = false;
            flushOutgoing();
        },
        Qt::QueuedConnection);
}

void CoreService::flushOutgoing()
{
    m_flushPosted = false;
    // Lines for a socket that has gone since are dropped: their callers end at their deadlines.
    if (!m_outgoing.empty() && m_outgoingSocket && m_outgoingSocket->state() == QAbstractSocket::ConnectedState) {
        m_outgoingSocket->write(m_outgoing.data(), qint64(m_outgoing.size()));
        m_outgoingSocket->flush();
    }
    // The buffer is kept for the next lines, unless one of them was large (a whole setup).
    if (m_outgoing.capacity() > std::size_t(kReadSliceBytes))
        std::string().swap(m_outgoing);
    else
        m_outgoing.clear();
}

// ---- lifecycle -------------------------------------------------------------------------------

QCoro::Task<bool> CoreService::shutdown(bool waitForSocketClose)
{
    const bool hadSocket = m_socketCompleter.isCompleted();
    if (!hadSocket && !m_ownedProcess && !m_helperOwned)
        co_return false;
    m_socketDoneCompleter = Completer<bool>();
    Future<bool> socketDone = m_socketDoneCompleter.future();
    destroySocket();
    clearCompleter();
    if (m_helperOwned)
        co_await m_deps.helper->stopCoreByHelper();
    m_helperOwned = false;
    m_expectHelperCore = false;
    co_await stopOwnedProcess();
    if (!waitForSocketClose || !hadSocket)
        co_return true;
    const bool seen = co_await FutureExt::withTimeout<bool>(socketDone, kSocketCloseWait, []() { return false; });
    if (!seen)
        commonPrint().log("Core socket close was not seen within 3 s");
    co_return seen;
}

QCoro::Task<void> CoreService::stopOwnedProcess()
{
    QProcess *process = std::exchange(m_ownedProcess, nullptr);
    if (!process)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    m_stoppingProcesses.insert(process);
    if (process->state() != QProcess::NotRunning) {
        Completer<void> exited;
        QObject::connect(process, &QProcess::finished, process, [exited]() mutable { exited.safeComplete(); });
        process->terminate();
        if (!co_await completesWithin(exited.future(), kProcessExitWait)) {
            commonPrint().log("Core process did not exit within 3 s after terminate; killing it");
            process->kill();
            co_await completesWithin(exited.future(), kProcessExitWait);
        }
    }
    if (!*alive)
        co_return; // the service's destructor killed it
    m_stoppingProcesses.erase(process);
    process->disconnect();
    process->deleteLater();
}

QCoro::Task<bool> CoreService::destroy()
{
    QTcpServer *server = co_await m_serverCompleter.future();
    if (!server)
        co_return false;
    co_await shutdown(false);
    server->close();
    deleteSocketFile();
    // Calls still waiting for a core end now, as closed, while their callers (the exiting
    // application) still exist, and calls made from now on end at once; left waiting, they would
    // go to the next core this process starts and answer into callers that are gone (tests run
    // one application after another in one process).
    m_closed = true;
    if (!m_socketCompleter.isCompleted()) {
        Completer<QPointer<QTcpSocket>> waiting = std::exchange(m_socketCompleter, Completer<QPointer<QTcpSocket>>());
        waiting.complete(QPointer<QTcpSocket>());
    }
    co_return true;
}

QCoro::Task<std::string> CoreService::preload()
{
    try {
        co_await m_serverCompleter.future();
        co_await start();
        co_return std::string();
    } catch (...) {
        const std::string error = describeException(std::current_exception());
        commonPrint().log("Core startup failed: " + LogRedaction::redactAddresses(error));
        co_return "Core startup failed: " + error;
    }
}

QCoro::Task<void> CoreService::start()
{
    m_closed = false;
    if (m_ownedProcess || m_helperOwned || m_socketCompleter.isCompleted())
        co_await shutdown(false);
    QTcpServer *server = co_await m_serverCompleter.future();
    // destroy() closed it (the service lives as long as the process, and may start a core again).
    if (server && !server->isListening() && !listenOn(*server))
        server = nullptr;
    if (!server)
        throw AppError("Core control server is unavailable");
    const QString arg = QString::number(server->serverPort());
    std::optional<std::string> failure;
    try {
        if (co_await m_deps.helper->checkIsAdmin()) {
            m_expectHelperCore = true;
            m_helperOwned = co_await m_deps.helper->startCoreByHelper(arg);
            if (!m_helperOwned)
                throw AppError("Privileged core helper failed to start the core");
        }
        failure = co_await beginConnectionWait(arg);
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    m_expectHelperCore = false;
    if (failure) {
        co_await cleanupFailedStart();
        throw AppError(*failure);
    }
}

QCoro::Task<void> CoreService::notifyOnAttach(Future<QPointer<QTcpSocket>> socket,
                                             std::function<void(std::optional<std::string>)> finish)
{
    // No socket: destroy() closed the channel while this start waited for its core.
    const QPointer<QTcpSocket> attached = co_await socket;
    if (attached)
        finish(std::nullopt);
    else
        finish(std::string("Core channel closed before the core connected"));
}

Future<std::optional<std::string>> CoreService::beginConnectionWait(const QString &arg)
{
    // Outcome of the start: nothing once the core has connected, else the failure text.
    Completer<std::optional<std::string>> outcome;
    // Context of the connections that only matter until the outcome; released with it.
    QPointer<QObject> guard = new QObject();
    auto timer = std::make_shared<TimerHandle>();
    auto finish = [outcome, guard, timer](std::optional<std::string> failure) mutable {
        if (outcome.isCompleted())
            return;
        timer->cancel();
        if (guard)
            guard->deleteLater();
        outcome.complete(std::move(failure));
    };

    if (!m_helperOwned) {
        auto *process = new QProcess();
        m_ownedProcess = process;
        CoreProcessGuard::prepare(*process);
        // Only the last bytes of the error output are kept (a core can write without end before
        // it connects), and the log takes as much as that of its start; the failure text carries
        // the tail.
        auto errorOutput = std::make_shared<ErrorOutputTail>(kErrorOutputTailBytes);
        auto logged = std::make_shared<qsizetype>(0);
        process->setStandardOutputFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::readyReadStandardError, guard.data(), [process, errorOutput, logged]() {
            const QByteArray chunk = process->readAllStandardError();
            errorOutput->append(chunk);
            if (*logged >= kErrorOutputTailBytes)
                return;
            const qsizetype room = kErrorOutputTailBytes - *logged;
            *logged += chunk.size();
            const QString shown = QString::fromUtf8(chunk.first(std::min(room, chunk.size()))).trimmed();
            if (!shown.isEmpty())
                commonPrint().log(LogRedaction::redactAddresses(shown.toStdString()));
            if (*logged >= kErrorOutputTailBytes)
                commonPrint().log("Core error output goes on; only its end is kept");
        });
        // After the start the error output is no longer kept, only drained.
        QObject::connect(process, &QProcess::readyReadStandardError, process,
                         [process]() { process->readAllStandardError(); });
        QObject::connect(process, &QProcess::finished, guard.data(), [finish, errorOutput](int code) mutable {
            std::string text = "Core exited before connecting (code " + std::to_string(code) + ")";
            const QString collected = errorOutput->text().trimmed();
            if (!collected.isEmpty())
                text += ": " + collected.toStdString();
            finish(text);
        });
        QObject::connect(process, &QProcess::errorOccurred, guard.data(),
                         [finish, process](QProcess::ProcessError error) mutable {
                             if (error == QProcess::FailedToStart)
                                 finish(process->errorString().toStdString());
                         });
        process->start(m_deps.corePath ? m_deps.corePath() : appPath().bundledCorePath(), {arg});
    }
    *timer = scheduler().singleShot(kConnectWait, [finish]() mutable { finish("Core did not connect within 12 s"); });
    notifyOnAttach(m_socketCompleter.future(), finish);
    return outcome.future();
}

QCoro::Task<void> CoreService::cleanupFailedStart()
{
    if (m_helperOwned)
        co_await m_deps.helper->stopCoreByHelper();
    m_helperOwned = false;
    if (m_socketCompleter.isCompleted())
        destroySocket();
    else
        m_socketCompleter = Completer<QPointer<QTcpSocket>>();
    co_await stopOwnedProcess();
}

QCoro::Task<quint16> CoreService::serverPort()
{
    QTcpServer *server = co_await m_serverCompleter.future();
    co_return server ? server->serverPort() : quint16(0);
}

qint64 CoreService::ownedProcessId() const
{
    return m_ownedProcess ? m_ownedProcess->processId() : 0;
}

CoreService &coreService()
{
    static CoreService service(CoreService::Dependencies{});
    return service;
}
