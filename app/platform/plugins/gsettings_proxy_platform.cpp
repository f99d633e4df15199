/*
 * Switches the desktop's proxy by running one gsettings command after another. startProxy prepares
 * the whole list and stops at the first command that fails; stopProxy needs a single one. Both go
 * through run, which turns a process's end, its failure to start or a timeout into one awaited yes
 * or no.
 */
#include "gsettings_proxy_platform.h"

#include <memory>

#include <QProcess>
#include <QFileInfo>

#include "common/common_print.h"
#include "common/completer.h"

GsettingsProxyPlatform::GsettingsProxyPlatform(QString program)
    : m_program(program.isEmpty() ? defaultProgram() : std::move(program))
{
}

QString GsettingsProxyPlatform::defaultProgram()
{
    // By absolute path: a "gsettings" found through the search path could be any planted file.
    const QString installed = QStringLiteral("/usr/bin/gsettings");
    return QFileInfo(installed).isExecutable() ? installed : QString();
}

QString GsettingsProxyPlatform::stringArrayLiteral(const std::vector<std::string> &texts)
{
    QString out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        QString text = QString::fromStdString(texts[i]);
        // Backslashes go first; otherwise the one added before a quote would be doubled. The text
        // it's becomes ['it\'s'], and an empty list becomes [].
        text.replace("\\", "\\\\").replace("'", "\\'");
        out += (i ? ", '" : "'") + text + "'";
    }
    return out + "]";
}

QCoro::Task<bool> GsettingsProxyPlatform::run(QStringList arguments)
{
    if (m_program.isEmpty())
        co_return false;
    // The program and its arguments go to the process directly, never through a shell.
    auto process = std::make_shared<QProcess>();
    // The handlers and the timer hold copies that share one completion. Whichever comes first
    // settles it, and the isCompleted checks keep the others from completing it again.
    Completer<bool> done;
    QObject::connect(process.get(), &QProcess::finished, process.get(), [done](int code, QProcess::ExitStatus status) mutable {
        if (!done.isCompleted())
            done.complete(status == QProcess::NormalExit && code == 0);
    });
    // A program that never started sends no finished signal, so without this handler the wait
    // would last until the timeout. Other errors are left to finished or the timer.
    QObject::connect(process.get(), &QProcess::errorOccurred, process.get(), [done](QProcess::ProcessError error) mutable {
        if (error == QProcess::FailedToStart && !done.isCompleted())
            done.complete(false);
    });
    // The limit applies to each command, not to the whole list.
    TimerHandle limit = scheduler().singleShot(kCommandTimeout, [done, process]() mutable {
        if (!done.isCompleted()) {
            process->kill();
            done.complete(false);
        }
    });
    // Started only after the handlers are connected, so an early failure is not missed.
    process->start(m_program, arguments);
    const bool ok = co_await done.future();
    // Otherwise the timer would keep its hold on the process until it fired.
    limit.cancel();
    if (!ok)
        commonPrint().log("gsettings failed: " + arguments.join(' ').toStdString());
    co_return ok;
}

QCoro::Task<std::optional<bool>> GsettingsProxyPlatform::startProxy(int port, std::vector<std::string> bypassDomains)
{
    // GCC 12 cannot take braced lists of literals inside co_await expressions: build them first.
    std::vector<QStringList> commands;
    const QString proxySchema = QStringLiteral("org.gnome.system.proxy");
    // Two commands for each of the three schemes, followed by the ignored hosts and the mode, make
    // eight.
    for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("socks")}) {
        commands.push_back(QStringList{QStringLiteral("set"), proxySchema + "." + scheme, QStringLiteral("host"),
                                       QStringLiteral("127.0.0.1")});
        commands.push_back(QStringList{QStringLiteral("set"), proxySchema + "." + scheme, QStringLiteral("port"),
                                       QString::number(port)});
    }
    commands.push_back(QStringList{QStringLiteral("set"), proxySchema, QStringLiteral("ignore-hosts"),
                                   stringArrayLiteral(bypassDomains)});
    // The mode comes last, so the desktop turns to the proxy only once host and port are in place.
    // A failure before this leaves the mode unchanged, though values already set remain.
    commands.push_back(QStringList{QStringLiteral("set"), proxySchema, QStringLiteral("mode"), QStringLiteral("manual")});
    for (const auto &command : commands) {
        if (!co_await run(command))
            co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<bool>> GsettingsProxyPlatform::stopProxy()
{
    // Only the mode changes; the hosts and ports stay stored but unused.
    const QStringList command{QStringLiteral("set"), QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"),
                              QStringLiteral("none")};
    co_return co_await run(command);
}
