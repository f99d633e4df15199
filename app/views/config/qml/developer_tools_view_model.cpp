/*
 * Carries out the developer page's actions: a test message, a burst of log lines, clearing data,
 * pruning the cache and copying the configuration or its path. The first two run at once, the
 * others as coroutine jobs through runJob. Container, controller and file locations come from the
 * constructor when given, else from ScreenServices, looked up anew at each call. A job can outlast
 * this object, so the copying jobs hold it by QPointer and test that before giving notice.
 */
#include "developer_tools_view_model.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "common/app_error.h"
#include "common/app_path.h"
#include "common/common_print.h"
#include "common/date_time_extension.h"
#include "common/reported_job.h"
#include "common/scheduler.h"
#include "common/utils.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_texts.h"
#include "models/log.h"
#include "providers/app_state_providers.h"
#include "screen_services/screen_services.h"
#include "state/provider_container.h"

namespace {

constexpr int kTestLogLines = 1000;

// Callers drop the returned task: a QCoro task starts at once and runs on without being awaited.
// The owner is passed as a QPointer, which turns null if it is destroyed meanwhile.
template<typename F>
QCoro::Task<void> runJob(DeveloperToolsViewModel *owner, QString name, F job)
{
    return runReportedJob(QPointer<DeveloperToolsViewModel>(owner), std::move(name), std::move(job), "Developer tool");
}

} // namespace

// Null for all three makes the getters below fall back to ScreenServices.
DeveloperToolsViewModel::DeveloperToolsViewModel(QObject *parent) : DeveloperToolsViewModel(nullptr, nullptr, nullptr, parent) {}

DeveloperToolsViewModel::DeveloperToolsViewModel(state::ProviderContainer *container, AppController *controller, AppPath *paths,
                                                 QObject *parent)
    : QObject(parent), m_container(container), m_controller(controller), m_paths(paths)
{
}

state::ProviderContainer &DeveloperToolsViewModel::container() const
{
    if (m_container)
        return *m_container;
    if (auto *container = ScreenServices::of(this).container)
        return *container;
    // A reference cannot say "none", so this throws, while controller() may return null and its
    // callers check for it.
    throw AppError("No provider container");
}

AppController *DeveloperToolsViewModel::controller() const
{
    if (m_controller)
        return m_controller;
    return ScreenServices::of(this).controller;
}

AppPath &DeveloperToolsViewModel::paths() const
{
    if (m_paths)
        return *m_paths;
    if (auto *target = controller())
        return target->paths();
    throw AppError("No file locations");
}

void DeveloperToolsViewModel::notice(const QString &text)
{
    // Without a notify function the message is dropped silently.
    if (const auto notify = ScreenServices::of(this).notify)
        notify(text.toStdString());
}

void DeveloperToolsViewModel::messageTest()
{
    notice(QString::fromStdString(appLocalizations().messageTestTip()));
}

void DeveloperToolsViewModel::logsTest()
{
    // One published list with the whole burst: the list keeps only its newest entries.
    container().notifier(logsProvider).update([](const FixedList<Log> &current) {
        // The current list is const, so the lines, "[0]" to "[999]", go into a copy.
        FixedList<Log> next = current.copyWith();
        for (int i = 0; i < kTestLogLines; ++i) {
            Log log;
            log.logLevel = LogLevel::info;
            log.payload = "[" + std::to_string(i) + "]" + Utils::generateRandomString();
            log.dateTime = DateTimeExtension::showFull(scheduler().now());
            next.add(std::move(log));
        }
        return next;
    });
}

void DeveloperToolsViewModel::clearData()
{
    AppController *target = controller();
    if (!target)
        return;
    // Captures the controller and not `this`, so the work itself does not depend on the page; the
    // controller must outlive the job.
    runJob(this, QStringLiteral("clearData"), [target]() { return target->handleClear(); });
}

void DeveloperToolsViewModel::pruneCache()
{
    AppController *target = controller();
    if (!target)
        return;
    runJob(this, QStringLiteral("pruneCache"), [target]() { return target->profileList().shakingStore(); });
}

void DeveloperToolsViewModel::copyRuntimeConfig()
{
    QPointer<DeveloperToolsViewModel> self(this);
    // Resolved before the job starts, so a missing location throws to the caller and not inside
    // the job.
    AppPath *pathsOf = &paths();
    runJob(this, QStringLiteral("copyRuntimeConfig"), [self, pathsOf]() -> QCoro::Task<void> {
        QString message;
        try {
            const QString path = co_await pathsOf->configFilePath();
            QFile file(path);
            if (!file.exists()) {
                message = QString::fromUtf8(FixedText::developerConfigMissing);
            } else if (!file.open(QIODevice::ReadOnly)) {
                message = file.errorString();
            } else {
                QGuiApplication::clipboard()->setText(QString::fromUtf8(file.readAll()));
                message = QString::fromStdString(appLocalizations().copySuccess());
            }
        } catch (...) {
            // The failure becomes the message, so the job itself ends normally and the user gets
            // one notice whatever the outcome.
            message = QString::fromStdString(describeException(std::current_exception()));
        }
        // The page may have gone during the co_await; the clipboard is filled even so.
        if (self)
            self->notice(message);
    });
}

void DeveloperToolsViewModel::copyConfigPath()
{
    QPointer<DeveloperToolsViewModel> self(this);
    AppPath *pathsOf = &paths();
    runJob(this, QStringLiteral("copyConfigPath"), [self, pathsOf]() -> QCoro::Task<void> {
        // Not caught here, unlike in copyRuntimeConfig: a failure leaves the job and is left to
        // runReportedJob.
        const QString path = co_await pathsOf->configFilePath();
        QGuiApplication::clipboard()->setText(path);
        if (self)
            self->notice(QString::fromStdString(appLocalizations().copySuccess()));
    });
}
