#include "profile/profile_update.h"

#include <QFileInfo>
#include <QByteArrayView>

#include "cloud/cloud_version_storage.h"
#include "common/app_error.h"
#include "common/app_path.h"
#include "common/background.h"
#include "common/scheduler.h"
#include "common/string_extension.h"
#include "common/utils.h"
#include "core/core_controller.h"
#include "profile/profile_storage.h"
#include "profile/proxy_server_rewrite.h"
#include "request/request.h"

namespace ProfileUpdate {

QCoro::Task<QString> getFile(Profile profile)
{
    co_return co_await appPath().getProfilePath(QString::number(profile.id));
}

QCoro::Task<QString> file(Profile profile)
{
    co_return co_await getFile(std::move(profile));
}

QCoro::Task<std::optional<Profile>> checkAndUpdateAndCopy(Profile profile, CoreController &core)
{
    const QString path = co_await getFile(profile);
    if (QFileInfo::exists(path) || profile.url.empty())
        co_return std::nullopt;
    co_return co_await update(std::move(profile), true, core);
}

QCoro::Task<Profile> update(Profile profile, bool applyServerReplacement, CoreController &core)
{
    const HttpResponse response = co_await request().getFileResponseForUrl(QString::fromStdString(profile.url));
    const auto disposition = response.singleHeader("content-disposition");
    const auto userinfo = response.singleHeader("subscription-userinfo");

    std::optional<std::string> current = profile.label;
    const std::string label = StringNullExt::takeFirstValid(
        current, {Utils::getFileNameForDisposition(disposition), std::to_string(profile.id)});
    profile.label = label;
    profile.subscriptionInfo = SubscriptionInfo::formHString(userinfo);
    co_return co_await saveFile(std::move(profile), response.body, applyServerReplacement, core);
}

std::string applyServerReplacementIfEnabled(const std::string &text)
{
    if (!ddnsFeatureEnabled())
        return text;
    auto &storage = CloudVersionStorage::instance();
    const auto protocols = storage.replaceNodeDomainProtocols();
    if (storage.ddnsDomainMap.empty()) {
        const auto names = storage.nodeNames();
        return names.empty() ? text : ProxyServerRewrite::replaceAllProxyServer(text, names, protocols);
    }
    return ProxyServerRewrite::applyDdnsDomainMapToProxies(text, storage.ddnsDomainMap, storage.ddnsNodeAssignedHosts,
                                                           storage.ddnsNodeDomainBindings,
                                                           storage.ddnsRoundRobinPositions, protocols);
}

QCoro::Task<Profile> saveFile(Profile profile, QByteArray bytes, bool applyServerReplacement, CoreController &core)
{
    // Checked as bytes and converted on a worker: a subscription runs to megabytes, and its check
    // and copies (into fresh pages) held the event loop.
    auto preparing = runInBackground([owned = std::move(bytes)] {
        if (!QByteArrayView(owned).isValidUtf8())
            throw AppError("FormatException: the profile is not valid UTF-8");
        return owned.toStdString();
    });
    std::string text = co_await std::move(preparing);
    if (applyServerReplacement)
        text = applyServerReplacementIfEnabled(text);

    const std::string message = co_await core.validateConfigWithData(text);
    if (!message.empty())
        throw AppError(message);

    // Written through the store's atomic replace: no empty file is ever left behind.
    const QString path = co_await getFile(profile);
    co_await ProfileStorage::writeProfile(path, std::move(text));
    profile.lastUpdateDate = scheduler().now();
    co_return profile;
}

} // namespace ProfileUpdate
