/*
 * Opens outside links and offers the address for copying when that fails. openCloudTelegramChannel
 * runs the whole path: it resolves the address, has cloudTryOpenUrl work through the launcher in
 * force, and on failure shows the dialog, whose "copy" result leads to the clipboard and a toast.
 * The launcher is shared by the whole process through one replaceable pointer.
 */
#include "cloud_links.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>

#include "cloud/cloud_errors.h"
#include "cloud/cloud_toast.h"
#include "remote_config/cloud_version_storage.h"
#include "common/common_print.h"
#include "common/operator_settings.h"
#include "controller/global_state.h"
#include "l10n/app_localizations.h"
#include "request/external_url.h"

namespace {

// Ignores the mode. launch repeats the address check of canLaunch, because cloudTryOpenUrl also
// calls it without asking first.
class SystemUrlLauncher final : public UrlLauncher
{
public:
    QCoro::Task<bool> canLaunch(QUrl url, UrlLaunchMode) override { co_return ExternalUrl::isOpenable(url); }
    QCoro::Task<bool> launch(QUrl url, UrlLaunchMode) override
    {
        co_return ExternalUrl::isOpenable(url) && QDesktopServices::openUrl(url);
    }
};

// Null means the system launcher. Whoever installs a replacement must set this back to null before
// destroying it.
UrlLauncher *g_launcher = nullptr;

// The pointer to member lets one function serve both addresses. A null storage, missing data, an
// absent value and a blank one all fall through to the operator setting; a value that is used
// comes back trimmed.
std::string configuredOr(const CloudVersionStorage *storage, const std::optional<std::string> CloudVersionData::*field,
                         const char *setting)
{
    if (const auto *data = storage ? storage->data() : nullptr) {
        if (const auto &value = data->*field) {
            const QString trimmed = QString::fromStdString(*value).trimmed();
            if (!trimmed.isEmpty())
                return trimmed.toStdString();
        }
    }
    return operatorSettings().string(setting);
}

} // namespace

const char *urlLaunchModeName(UrlLaunchMode mode)
{
    switch (mode) {
    case UrlLaunchMode::platformDefault: return "platformDefault";
    case UrlLaunchMode::externalApplication: return "externalApplication";
    case UrlLaunchMode::inAppBrowserView: return "inAppBrowserView";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "platformDefault";
}

UrlLauncher &urlLauncher()
{
    // Built on first use and kept until the program exits, so the reference handed out stays
    // valid.
    static SystemUrlLauncher system;
    return g_launcher ? *g_launcher : system;
}

void setUrlLauncher(UrlLauncher *replacement)
{
    g_launcher = replacement;
}

QCoro::Task<bool> cloudTryOpenUrl(QUrl url)
{
    // Checked ahead of the loops, so an installed replacement gets no other addresses either.
    if (!ExternalUrl::isOpenable(url))
        co_return false;
    constexpr UrlLaunchMode modes[] = {UrlLaunchMode::platformDefault, UrlLaunchMode::externalApplication,
                                       UrlLaunchMode::inAppBrowserView};
    // Makes up to six attempts. The second round skips canLaunch, which covers the case where it
    // says no or throws although launch would work.
    for (const bool ask : {true, false}) {
        for (const auto mode : modes) {
            // Lives inside the loop, so each attempt starts without a failure, and one that throws
            // is logged before the next mode is tried.
            std::exception_ptr failure;
            try {
                bool allowed = true;
                if (ask)
                    allowed = co_await urlLauncher().canLaunch(url, mode);
                if (allowed && co_await urlLauncher().launch(url, mode))
                    co_return true;
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure)
                commonPrint().log(std::string("cloudTryOpenUrl (") + urlLaunchModeName(mode) +
                                  (ask ? ") canLaunch: " : ") launch only: ") + describeException(failure) + "\n");
        }
    }
    co_return false;
}

QCoro::Task<void> cloudCopyUrlToClipboard(QString url)
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(url);
    co_return;
}

QCoro::Task<void> cloudOpenUrlFailedDialogCopy(QObject *context, CloudToastRef toast, QString url)
{
    // The context may be destroyed during the wait below; the QPointer then turns null and only
    // the toast is skipped, as the copying does not need it.
    QPointer<QObject> mounted(context);
    co_await cloudCopyUrlToClipboard(url);
    if (!mounted)
        co_return;
    toast.show(mounted, QString::fromStdString(appLocalizations().cloudLinkCopiedToast()));
}

QCoro::Task<void> cloudShowOpenUrlFailedDialog(QObject *context, CloudToastRef toast, QString url, QString title,
                                               QString hint)
{
    if (!context)
        co_return;
    CommonDialogRequest request;
    request.component = "CloudOpenUrlFailedDialog";
    // Texts of the current language (their keys too, for a screen that follows a language change);
    // a given title or hint replaces the key's text.
    request.properties = {
        {"titleKey", "cloudOpenUrlFailedTitle"},
        {"hintKey", "cloudOpenUrlFailedHint"},
        {"title", title.isEmpty() ? QString::fromStdString(appLocalizations().cloudOpenUrlFailedTitle()) : title},
        {"hint", hint.isEmpty() ? QString::fromStdString(appLocalizations().cloudOpenUrlFailedHint()) : hint},
        {"url", url},
        {"closeKey", "close"},
        {"copyKey", "cloudCopyLink"},
    };
    request.dismissible = true;
    auto pending = globalState().showCommonDialog(request);
    // A result other than "copy", an empty one included, ends here without touching the clipboard.
    const auto result = co_await std::move(pending);
    // The dialog answers "copy" when its copy button closed it.
    if (result && result->toString() == "copy")
        co_await cloudOpenUrlFailedDialogCopy(context, toast, url);
}

std::string resolveCloudTelegramChannelUrl(const CloudVersionStorage *storage)
{
    return configuredOr(storage, &CloudVersionData::telegramChannelUrl, "telegramChannelUrl");
}

std::string getCustomerServiceUrl(const CloudVersionStorage *storage)
{
    return configuredOr(storage, &CloudVersionData::customerServiceUrl, "customerServiceUrl");
}

QCoro::Task<void> openCloudTelegramChannel(QObject *context, CloudToastRef toast, const CloudVersionStorage *storage)
{
    QPointer<QObject> mounted(context);
    // storage is read only here, before the first wait.
    const QString address = QString::fromStdString(resolveCloudTelegramChannelUrl(storage));
    // StrictMode refuses a malformed address where the default mode would try to repair it. An
    // empty address is invalid too, so it throws below.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        throw CloudException("invalid channel address");
    auto pending = cloudTryOpenUrl(url);
    const bool opened = co_await std::move(pending);
    if (!opened && mounted)
        co_await cloudShowOpenUrlFailedDialog(mounted, toast, address);
}
