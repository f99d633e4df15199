#include "core_channel.h"

#include <algorithm>

#include "common/app_error.h"
#include "common/app_path.h"
#include "common/background.h"
#include "common/common_print.h"
#include "common/future_ext.h"
#include "common/string_extension.h"
#include "common/utils.h"
#include "core/core_event_hub.h"
#include "core/core_message_decoder.h"
#include "core/core_connect_wait.h"
#include "core/log_redaction.h"
#include "core/socket_peer.h"

namespace {
// Lines this long are joined, checked and parsed on a worker (a configuration answer runs to
// megabytes). One this long on its way is an answer, not an event: it holds the calls' deadlines.
constexpr qsizetype kBackgroundLineBytes = 32 * 1024;

Future<void> completedFuture()
{
    Completer<void> done;
    done.complete();
    return done.future();
}
} // namespace

CoreChannel::CoreChannel(Dependencies dependencies)
    : m_deps(std::move(dependencies)), m_attachChain(completedFuture()),
      m_server(CoreControlServer::Hooks{
          m_deps.listen, [this](const QTcpSocket &socket) { return isStartedCore(socket); },
          [this](QTcpSocket *socket) { attachSocket(QPointer<QTcpSocket>(socket)); }}),
      m_alive(std::make_shared<bool>(true))
{
    if (!m_deps.events)
        throw AppError("CoreChannel needs the receiver of the core's events");
    m_closedSocket.complete(QPointer<QTcpSocket>());
    if (!m_deps.helper)
        m_deps.helper = std::make_shared<AbsentHelperServiceClient>();
}

CoreChannel::~CoreChannel()
{
    *m_alive = false;
    if (m_attached)
        m_attached->disconnect();
    killStartedCores();
}

void CoreChannel::killStartedCores()
{
    m_cores.killAll();
}

CoreEventHub &CoreChannel::events()
{
    return *m_deps.events;
}

void CoreChannel::setHelperServiceClient(std::shared_ptr<HelperServiceClient> client)
{
    m_deps.helper = client ? std::move(client) : std::make_shared<AbsentHelperServiceClient>();
}

Future<QPointer<QTcpSocket>> CoreChannel::socketFuture() const
{
    return m_closed ? m_closedSocket.future() : m_socketCompleter.future();
}

// ---- attaching -------------------------------------------------------------------------------

bool CoreChannel::isStartedCore(const QTcpSocket &socket) const
{
    QProcess *started = m_cores.running();
    return SocketPeer::isStartedCore(socket, started ? started->processId() : 0, m_helperOwned || m_expectHelperCore,
                                     [this] { return corePath(); });
}

QString CoreChannel::corePath() const
{
    return m_deps.corePath ? m_deps.corePath() : appPath().bundledCorePath();
}

QCoro::Task<void> CoreChannel::attachSocket(QPointer<QTcpSocket> socket)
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

void CoreChannel::attachSocketInternal(QTcpSocket *socket)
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
        m_writer.noteRead();
        if (reader->overflowed())
            return;
        const bool withinLimit = reader->feed(bytes, [&](CoreLine line) {
            if (*alive)
                onLine(std::move(line));
        });
        if (!withinLimit && *alive)
            dropOverlongLine(socket);
        else if (reader->pendingSize() >= kBackgroundLineBytes && *alive)
            m_pending.noteArriving();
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

void CoreChannel::onLine(CoreLine line)
{
    if (line.size() >= kBackgroundLineBytes) {
        handleLargeLine(std::move(line));
        return;
    }
    deliverLine(line.withBytes([](QByteArrayView bytes) { return CoreMessageDecoder::decode(bytes); }));
}

QCoro::Task<void> CoreChannel::handleLargeLine(CoreLine line)
{
    const std::shared_ptr<bool> alive = m_alive;
    // The answer is here, its caller must not give up while it is decoded.
    m_pending.noteArriving();
    // On a worker, so it may finish after later short lines; the parsed value is handed over,
    // never copied.
    auto decoding = runInBackground([owned = std::move(line)] {
        return owned.withBytes([](QByteArrayView bytes) { return CoreMessageDecoder::decode(bytes); });
    });
    CoreMessageDecoder::DecodedLine decoded = co_await std::move(decoding);
    if (!*alive)
        co_return;
    m_pending.noteArriving();
    deliverLine(std::move(decoded));
}

void CoreChannel::deliverLine(CoreMessageDecoder::DecodedLine decoded)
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

void CoreChannel::handleResult(ActionResult result)
{
    if (!result.id)
        return;
    if (CoreMessageDecoder::isEvent(result)) {
        events().sendEvent(CoreMessageDecoder::event(result));
        return;
    }
    m_pending.complete(std::move(result));
}

void CoreChannel::dropOverlongLine(QTcpSocket *socket)
{
    const std::string message = "the core sent a line of more than " + std::to_string(kMaxLineBytes / (1024 * 1024))
                                + " MiB; its connection was dropped";
    commonPrint().log("Core connection dropped: " + message);
    if (m_attached.data() == socket) {
        // Its end is this crash, reported once here, not again as "socket done".
        destroySocket();
        m_pending.clear();
        handleInvokeCrashEvent(message);
    } else if (socket->state() != QAbstractSocket::UnconnectedState) {
        m_destroyedSockets.insert(socket);
        socket->abort();
    }
}

void CoreChannel::onSocketEnd(QTcpSocket *socket)
{
    if (m_destroyedSockets.erase(socket) == 0)
        handleInvokeCrashEvent("socket done");
    if (!m_socketDoneCompleter.isCompleted())
        m_socketDoneCompleter.complete(true);
}

void CoreChannel::destroySocket()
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

void CoreChannel::handleInvokeCrashEvent(const std::string &message)
{
    events().sendEvent(CoreEvent{CoreEventType::crash, message});
}

// ---- requests --------------------------------------------------------------------------------

QCoro::Task<std::optional<ActionResult>> CoreChannel::invoke(ActionMethod method, Json data, Millis timeout,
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
        appendActionLine(m_writer.bufferFor(m_attached.data()), method, data, id);
        m_pending.add(id, result, kind, queue);
        m_writer.endLine();
        m_pending.startDeadline(queue, id);
        // The only waiter: the answer is moved out, not copied.
        co_return co_await result.future().take();
    }

    std::string line;
    appendActionLine(line, method, data, id);
    m_pending.add(id, result, kind, queue);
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
            m_pending.erase(id);
        co_return std::nullopt;
    }
    // At the deadline (counted from the send) the caller gets nothing; 300 ms later the entry
    // goes, so an answer in between still finds (and drops) it.
    if (*alive && !result.isCompleted() && m_pending.contains(id))
        m_pending.startDeadline(queue, id);
    co_return co_await result.future().take();
}

QCoro::Task<std::optional<ActionResult>> CoreChannel::invokeAttached(ActionMethod method, Json data, Millis timeout,
                                                                     AnswerKind kind)
{
    return invoke(method, std::move(data), timeout, kind);
}

QCoro::Task<void> CoreChannel::sendMessage(std::string text)
{
    if (m_closed)
        throw AppError("SocketException: the core channel is closed");
    auto socket = co_await waitForSocket(m_socketCompleter.future(), kSendSocketWait);
    if (!socket)
        throw AppError("TimeoutException: no core attached within 5 s");
    if (!*socket || (*socket)->state() != QAbstractSocket::ConnectedState)
        throw AppError("SocketException: the core socket is closed");
    m_writer.queueLine(socket->data(), text);
}

// ---- lifecycle -------------------------------------------------------------------------------

QCoro::Task<bool> CoreChannel::shutdown(bool waitForSocketClose)
{
    const bool hadSocket = m_socketCompleter.isCompleted();
    if (!hadSocket && !m_cores.running() && !m_helperOwned)
        co_return false;
    m_socketDoneCompleter = Completer<bool>();
    Future<bool> socketDone = m_socketDoneCompleter.future();
    destroySocket();
    m_pending.clear();
    if (m_helperOwned)
        co_await m_deps.helper->stopCoreByHelper();
    m_helperOwned = false;
    m_expectHelperCore = false;
    co_await m_cores.stopRunning();
    if (!waitForSocketClose || !hadSocket)
        co_return true;
    const bool seen = co_await FutureExt::withTimeout<bool>(socketDone, kSocketCloseWait, []() { return false; });
    if (!seen)
        commonPrint().log("Core socket close was not seen within 3 s");
    co_return seen;
}

QCoro::Task<bool> CoreChannel::destroy()
{
    QTcpServer *server = co_await m_server.server();
    if (!server)
        co_return false;
    co_await shutdown(false);
    server->close();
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

QCoro::Task<std::string> CoreChannel::preload()
{
    try {
        co_await m_server.server();
        co_await start();
        co_return std::string();
    } catch (...) {
        const std::string error = describeException(std::current_exception());
        commonPrint().log("Core startup failed: " + LogRedaction::redactAddresses(error));
        co_return "Core startup failed: " + error;
    }
}

QCoro::Task<void> CoreChannel::start()
{
    m_closed = false;
    if (m_cores.running() || m_helperOwned || m_socketCompleter.isCompleted())
        co_await shutdown(false);
    QTcpServer *server = co_await m_server.server();
    // destroy() closed it (the service lives as long as the process, and may start a core again).
    if (server && !server->isListening() && !m_server.listen(*server))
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

Future<std::optional<std::string>> CoreChannel::beginConnectionWait(const QString &arg)
{
    QProcess *process = nullptr;
    if (!m_helperOwned) {
        process = new QProcess();
        m_cores.adopt(process);
    }
    return CoreConnectWait::begin(process, corePath(), arg, m_socketCompleter.future(), kConnectWait,
                                  kErrorOutputTailBytes);
}

QCoro::Task<void> CoreChannel::cleanupFailedStart()
{
    if (m_helperOwned)
        co_await m_deps.helper->stopCoreByHelper();
    m_helperOwned = false;
    if (m_socketCompleter.isCompleted())
        destroySocket();
    else
        m_socketCompleter = Completer<QPointer<QTcpSocket>>();
    co_await m_cores.stopRunning();
}

QCoro::Task<quint16> CoreChannel::serverPort()
{
    QTcpServer *server = co_await m_server.server();
    co_return server ? server->serverPort() : quint16(0);
}

qint64 CoreChannel::ownedProcessId() const
{
    QProcess *started = m_cores.running();
    return started ? started->processId() : 0;
}
