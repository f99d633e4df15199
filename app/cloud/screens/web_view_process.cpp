/*
 * Runs a browser window in a child process and talks to it in text lines over its standard
 * streams. Creating a window starts the program, then waits until the handle's line reader has
 * seen the ready report; only then does the caller get the handle. From there commands go out
 * through the write channel, while page requests and the closing come back through the same
 * reader, which updates the flags and calls the callback. All of this depends on a running event
 * loop.
 */
#include "web_view_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

#include "cloud/cloud_errors.h"
#include "common/common_print.h"

namespace {

class ProcessWebView final : public WebViewHandle, public std::enable_shared_from_this<ProcessWebView>
{
public:
    explicit ProcessWebView(std::unique_ptr<QProcess> process) : m_process(std::move(process))
    {
        // Both handlers capture the raw this pointer, so they must be cut before a process is
        // allowed to outlive its handle; the destructor does that.
        QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(), [this] { readLines(); });
        QObject::connect(m_process.get(), &QProcess::finished, m_process.get(), [this] { m_open = false; });
    }
    ~ProcessWebView() override
    {
        // The window stays open for the user after the caller lets go of it; the process is
        // detached from this object, not ended.
        if (m_process && m_process->state() != QProcess::NotRunning) {
            // Order matters: disconnecting first removes the handlers that use this object, and
            // doing it after the deleteLater connection would remove that one too. Releasing the
            // pointer is what keeps the window, since destroying a QProcess kills its running
            // program; the process object then deletes itself when the program ends.
            m_process->disconnect();
            m_process->closeWriteChannel();
            QProcess *orphan = m_process.release();
            QObject::connect(orphan, &QProcess::finished, orphan, &QObject::deleteLater);
        }
    }

    void setUrlRequestCallback(std::function<void(const QString &)> callback) override { m_callback = std::move(callback); }
    void load(const QUrl &url) override { send("load " + url.toString(QUrl::FullyEncoded).toUtf8()); }
    void close() override { send("close"); }
    bool isOpen() const override { return m_open; }

    bool ready() const { return m_ready; }
    QProcess *process() const { return m_process.get(); }

private:
    void send(const QByteArray &line)
    {
        // Commands sent before the program runs or after it has ended are dropped without an
        // error.
        if (m_process && m_process->state() == QProcess::Running)
            m_process->write(line + '\n');
    }
    void readLines()
    {
        // One signal may carry several lines or half of one: the loop takes the complete lines,
        // and a partial line stays buffered until its rest arrives.
        while (m_process->canReadLine()) {
            // Trimming removes the line ending, so the exact comparisons work; "request " is 8
            // bytes long, hence mid(8) below. Requests that arrive before a callback is set are
            // lost.
            const QByteArray line = m_process->readLine().trimmed();
            if (line == "ready")
                m_ready = true;
            else if (line == "closed")
                m_open = false;
            else if (line.startsWith("request ") && m_callback)
                m_callback(QString::fromUtf8(line.mid(8)));
        }
    }

    std::unique_ptr<QProcess> m_process;
    std::function<void(const QString &)> m_callback;
    bool m_ready = false;
    // True from construction, even before the program starts; once false it stays false.
    bool m_open = true;
};

} // namespace

QString WebViewProcessPlugin::defaultProgram()
{
    const QString configured = qEnvironmentVariable("ORVANE_WEBVIEW_PROGRAM");
    if (!configured.isEmpty())
        return configured;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orvane-webview"));
    return QFileInfo(beside).isExecutable() ? beside : QString();
}

QCoro::Task<bool> WebViewProcessPlugin::isAvailable()
{
    // Checked anew on each call, because the file may vanish after the plugin was made and a
    // configured path was taken unchecked.
    co_return !m_program.isEmpty() && QFileInfo(m_program).isExecutable();
}

QCoro::Task<std::shared_ptr<WebViewHandle>> WebViewProcessPlugin::create(WebViewWindowSettings settings)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(m_program);
    // Each value is a list entry of its own, so a title or folder with blanks needs no quoting.
    QStringList arguments{QStringLiteral("--title"), settings.title,
                          QStringLiteral("--width"), QString::number(settings.width),
                          QStringLiteral("--height"), QString::number(settings.height),
                          QStringLiteral("--title-bar"), QString::number(settings.titleBarHeight),
                          QStringLiteral("--title-bar-inset"), QString::number(settings.titleBarTopInset),
                          QStringLiteral("--user-data"), settings.userDataFolder};
    if (settings.usePositionAndSize)
        arguments << QStringLiteral("--position") << QString::number(settings.x) << QString::number(settings.y);
    if (settings.openMaximized)
        arguments << QStringLiteral("--maximized");
    process->setArguments(arguments);
    // The program's error output goes to the application's own, which leaves standard output to
    // the protocol lines.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The handle is built before the start so that its reader is connected before any output can
    // arrive.
    auto view = std::make_shared<ProcessWebView>(std::move(process));
    QProcess *running = view->process();
    running->start();
    if (!co_await qCoro(running).waitForStarted(kStartTimeoutMs))
        throw CloudStateError("the web-view window did not start: " + running->errorString().toStdString());
    // The page engine reports "ready" once its window is up; a process that ends first could not
    // start it (no display, no GPU fallback, ...).
    QTimer deadline;
    deadline.setSingleShot(true);
    // This limit begins after the start succeeded, so the two waits together can take up to about
    // 60 seconds.
    deadline.start(kStartTimeoutMs);
    while (!view->ready()) {
        if (running->state() == QProcess::NotRunning)
            throw CloudStateError("the web-view window ended before it was ready");
        if (!deadline.isActive())
            throw CloudStateError("the web-view window did not become ready in time");
        // The 200 ms bound lets the loop look at the process state and the deadline again even
        // when the program prints nothing.
        co_await qCoro(running, &QProcess::readyReadStandardOutput, std::chrono::milliseconds(200));
    }
    co_return view;
}
