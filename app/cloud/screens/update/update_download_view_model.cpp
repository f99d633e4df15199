/*
 * Downloads an update package and starts its installer, with one shared state for the whole
 * process so that a download survives the page that began it. The task claims the single download
 * slot, awaits the transfer while progress samples trigger change signals, sorts the outcome into
 * a notice, and then clears the slot. Pages are passed as weak pointers: a closed page loses its
 * notices, but the transfer goes on. Opening a link and copying a text are independent of that
 * slot.
 */
#include "update_download_view_model.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QUrl>

#include "cloud/cloud_links.h"
#include "cloud/cloud_toast.h"
#include "cloud/screens/detached.h"
#include "cloud/screens/installer_launcher.h"
#include "cloud/screens/update_package_download.h"
#include "common/app_path.h"
#include "common/common_print.h"
#include "controller/app_controller.h"
#include "l10n/fixed_texts.h"
#include "request/http_error.h"
#include "screen_services/screen_services.h"

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// The notices of the page's screens, looked up at each use: the view-model lives as long as the
// process, the toast only as long as the services.
CloudToastRef runningToast(const QObject *page)
{
    return ScreenServices::of(page).cloudToast;
}

void notice(const QPointer<QObject> &context, const QString &text)
{
    if (context)
        runningToast(context).show(context, text);
}

// The page's screens' file locations (the run's); none outside the running program.
AppPath &runningPaths(const QObject *page)
{
    AppController *controller = ScreenServices::of(page).controller;
    if (!controller)
        throw AppError("the update page has no file locations");
    return controller->paths();
}

QCoro::Task<QString> resolveSavePath(AppPath &paths, QString address)
{
    const QString folder = co_await paths.updatePackagesDirPath();
    // mkpath creates missing parent folders too and succeeds when the folder already exists, so
    // false means it cannot be used.
    if (!QDir().mkpath(folder))
        throw AppError("cannot create " + folder.toStdString());
    // The millisecond prefix keeps repeated downloads of one package apart: setup.exe saved at
    // 1000 and at 2000 gives 1000_setup.exe and 2000_setup.exe.
    co_return QDir(folder).filePath(QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('_') +
                                    UpdateDownloadRules::resolveSaveFileName(address));
}

} // namespace

UpdateDownloadViewModel *UpdateDownloadViewModel::instance()
{
    // Created at first use and never deleted, which is why the tasks below use its members after a
    // wait without a weak pointer to it.
    static auto *state = new UpdateDownloadViewModel(nullptr);
    return state;
}

UpdateDownloadViewModel *UpdateDownloadViewModel::create(QQmlEngine *, QJSEngine *)
{
    auto *state = instance();
    // Without this the QML engine would own the singleton and delete it on shutdown, while the
    // static pointer and other engines still refer to it.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    return state;
}

UpdateDownloadViewModel::UpdateDownloadViewModel(QObject *parent) : QObject(parent) {}

void UpdateDownloadViewModel::notifyDownloadChanged()
{
    ++m_tick;
    emit changed();
}

bool UpdateDownloadViewModel::upToDate(const QString &current, const QString &latest) const
{
    // A blank version on either side is unknown and never counts as up to date. A comparison
    // result of 0 does, as does a current version ahead of the latest.
    return !current.trimmed().isEmpty() && !latest.trimmed().isEmpty() &&
           UpdateDownloadRules::compareVersion(current, latest) >= 0;
}

void UpdateDownloadViewModel::showBusy(QObject *context)
{
    runningToast(context).show(context, q(FixedText::updateDownloadBusy));
}

void UpdateDownloadViewModel::downloadAndInstall(QObject *context, const QString &label, const QString &address)
{
    runDetached(downloadAndInstallTask(context, label, address), "UpdateDownloadPage._downloadAndInstall");
}

QCoro::Task<void> UpdateDownloadViewModel::downloadAndInstallTask(QPointer<QObject> context, QString label, QString address)
{
    // Nothing is awaited between this test and setting m_downloading on the path that goes on to
    // download, so two calls on the same thread cannot both pass.
    if (m_downloading) {
        notice(context, q(FixedText::updateDownloadBusy));
        co_return;
    }
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A download needs an http or https address with a host; an ftp address or one without a host
    // ends in the dialog. This happens before any state is set, so there is nothing to clear.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        if (context)
            co_await cloudShowOpenUrlFailedDialog(context, runningToast(context), address);
        co_return;
    }
    CancelToken token;
    m_downloading = true;
    m_sampler.start(UpdateDownloadRules::ProgressSampler::Clock::now());
    // The transfer gets this token as well; the stored one is how cancelDownload reaches the
    // running transfer.
    m_cancelToken = token;
    m_activeUrl = trimmed;
    m_activeLabel = label;
    notifyDownloadChanged();

    // Failures are sorted while being caught and reported afterwards: transfer errors can be a
    // cancel or carry a kind, whereas the rest come from preparing the folder or opening the
    // installer.
    std::exception_ptr transfer;
    std::exception_ptr other;
    QString path;
    bool started = false;
    try {
        notice(context, q(FixedText::updateDownloadStarting));
        path = co_await resolveSavePath(runningPaths(context), trimmed);
        co_await UpdatePackageDownload::downloadWithFallback(
            url, path, token, [this](long long received, long long total) { handleDownloadProgress(received, total); });
        started = openDownloadedInstaller(path);
    } catch (const HttpError &) {
        transfer = std::current_exception();
    } catch (...) {
        other = std::current_exception();
    }
    if (transfer) {
        try {
            std::rethrow_exception(transfer);
        } catch (const HttpError &error) {
            if (context) {
                // A cancel is the user's own choice, so it gets its own notice and no log entry.
                if (error.kind() == HttpErrorKind::cancel) {
                    notice(context, q(FixedText::updateDownloadCancelled));
                } else {
                    commonPrint().log(std::string("update package download failed: ") + error.what() + "\n");
                    const std::string message = error.what();
                    notice(context, q(FixedText::updateDownloadFailedPrefix) +
                                        QString::fromStdString(message.empty() ? httpErrorKindName(error.kind()) : message));
                }
            }
        }
    } else if (other) {
        commonPrint().log("update package install/open failed: " + describeException(other) + "\n");
        notice(context, q(FixedText::updateDownloadFailedRetry));
    } else if (context) {
        // The package is on disk in both cases. If the installer did not start, the page receives
        // the path so that it can tell the user about the file.
        if (started)
            notice(context, q(FixedText::updateDownloadStarted));
        else
            emit savedWithoutStart(context, path);
    }
    // Errors of the transfer and the installer were caught above, so success, failure and cancel
    // all come through here and free the slot for the next download.
    finish();
}

void UpdateDownloadViewModel::finish()
{
    m_downloading = false;
    m_sampler.reset();
    m_cancelToken.reset();
    m_activeUrl.clear();
    m_activeLabel.clear();
    notifyDownloadChanged();
}

void UpdateDownloadViewModel::cancelDownload()
{
    // Only requests the cancel. The fields stay set until the transfer ends and the task reaches
    // finish.
    if (m_cancelToken)
        m_cancelToken->cancel();
}

void UpdateDownloadViewModel::handleDownloadProgress(long long received, long long total)
{
    // The sampler decides which reports are worth a signal, so the page is not refreshed for every
    // received chunk.
    if (m_sampler.sample(received, total, UpdateDownloadRules::ProgressSampler::Clock::now()))
        notifyDownloadChanged();
}

void UpdateDownloadViewModel::openDownloadUrl(QObject *context, const QString &, const QString &address)
{
    QPointer<QObject> mounted(context);
    const QString trimmed = address.trimmed();
    // The lambda captures nothing and takes its values as parameters, because the coroutine keeps
    // parameters alive while captures would die with the temporary lambda at the first suspension.
    runDetached([](QPointer<QObject> mounted, QString trimmed, QString address) -> QCoro::Task<void> {
        const QUrl url(trimmed, QUrl::StrictMode);
        // Unlike the download, this accepts any valid address whatever its scheme.
        if (!url.isValid()) {
            if (mounted)
                co_await cloudShowOpenUrlFailedDialog(mounted, runningToast(mounted), address);
            co_return;
        }
        const bool opened = co_await cloudTryOpenUrl(url);
        if (!mounted)
            co_return;
        if (opened)
            runningToast(mounted).show(mounted, q(FixedText::updateLinkOpened));
        else
            co_await cloudShowOpenUrlFailedDialog(mounted, runningToast(mounted), address);
    }(mounted, trimmed, address),
                "UpdateDownloadPage._openDownloadUrl");
}

void UpdateDownloadViewModel::copyText(QObject *context, const QString &message, const QString &text)
{
    // Copying does not depend on the page; only the notice needs one.
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    if (context)
        runningToast(context).show(context, message);
}

void UpdateDownloadViewModel::resetForTests()
{
    // The cancel has to come first, since finish drops the token it goes through.
    cancelDownload();
    finish();
}
