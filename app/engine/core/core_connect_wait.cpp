#include "core_connect_wait.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "common/common_print.h"
#include "core/core_process_guard.h"
#include "core/error_output_tail.h"
#include "core/log_redaction.h"

namespace CoreConnectWait {

namespace {
QCoro::Task<void> notifyOnAttach(Future<QPointer<QTcpSocket>> socket,
                                 std::function<void(std::optional<std::string>)> finish)
{
    // No socket: destroy() closed the channel while this start waited for its core.
    const QPointer<QTcpSocket> attached = co_await socket;
    if (attached)
        finish(std::nullopt);
    else
        finish(std::string("Core channel closed before the core connected"));
}
} // namespace

Future<std::optional<std::string>> begin(QProcess *process, const QString &corePath, const QString &arg,
                                         Future<QPointer<QTcpSocket>> attached, Millis connectWait,
                                         qsizetype errorTailBytes)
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

    if (process) {
        CoreProcessGuard::prepare(*process);
        // Only the last bytes of the error output are kept (a core can write without end before
        // it connects), and the log takes as much as that of its start; the failure text carries
        // the tail.
        auto errorOutput = std::make_shared<ErrorOutputTail>(errorTailBytes);
        auto logged = std::make_shared<qsizetype>(0);
        process->setStandardOutputFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::readyReadStandardError, guard.data(),
                         [process, errorOutput, logged, errorTailBytes]() {
                             const QByteArray chunk = process->readAllStandardError();
                             errorOutput->append(chunk);
                             if (*logged >= errorTailBytes)
                                 return;
                             const qsizetype room = errorTailBytes - *logged;
                             *logged += chunk.size();
                             const QString shown = QString::fromUtf8(chunk.first(std::min(room, chunk.size()))).trimmed();
                             if (!shown.isEmpty())
                                 commonPrint().log(LogRedaction::redactAddresses(shown.toStdString()));
                             if (*logged >= errorTailBytes)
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
        process->start(corePath, {arg});
    }
    *timer = scheduler().singleShot(connectWait, [finish]() mutable { finish("Core did not connect within 12 s"); });
    notifyOnAttach(std::move(attached), finish);
    return outcome.future();
}

} // namespace CoreConnectWait
