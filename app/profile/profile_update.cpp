#include "profile/profile_update.h"

#include <QFileInfo>
#include <QByteArrayView>

#include "remote_config/cloud_version_storage.h"
#include "common/app_error.h"
#include "common/app_path.h"
#include "common/background.h"
#include "common/scheduler.h"
#include "common/string_extension.h"
#include "common/utils.h"
#include "core/core_client.h"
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

QCoro::Task<std::optional<Profile>> checkAndUpdateAndCopy(Profile profile, CloudVersionStorage *cloudVersion,
                                                          CoreClient &core)
{
    const QString path = co_await getFile(profile);
    if (QFileInfo::exists(path) || profile.url.empty())
        co_return std::nullopt;
    co_return co_await update(std::move(profile), true, cloudVersion, core);
}

QCoro::Task<Profile> update(Profile profile, bool applyServerReplacement, CloudVersionStorage *cloudVersion,
                            CoreClient &core)
{
    const HttpResponse response = co_await request().getFileResponseForUrl(QString::fromStdString(profile.url));
    // A file name may hold a comma only inside its quotes.
    const auto disposition = response.singleCommaFreeHeader("content-disposition");
    const auto userinfo = response.singleCommaFreeHeader("subscription-userinfo");

    std::optional<std::string> current = profile.label;
    const std::string label = StringNullExt::takeFirstValid(
        current, {Utils::getFileNameForDisposition(disposition), std::to_string(profile.id)});
    profile.label = label;
    profile.subscriptionInfo = SubscriptionInfo::formHString(userinfo);
    co_return co_await saveFile(std::move(profile), response.body, applyServerReplacement, cloudVersion, core);
}

namespace {

// What the server replacement reads from the cloud storage, copied on the event loop so the
// rewrite of a document of thousands of proxies runs on a worker. The working maps come back
// with the rewrite's changes.
struct ServerReplacement
{
    bool enabled = false;
    std::vector<std::string> protocols;
    std::vector<std::string> nodeNames;
    TextMap map;
    DdnsWorkingMaps working;
    // Where the working maps go back to.
    CloudVersionStorage *storage = nullptr;

    static ServerReplacement fromStorage(bool wanted, CloudVersionStorage *cloudVersion)
    {
        ServerReplacement r;
        r.enabled = wanted && cloudVersion && cloudVersion->ddnsFeatureEnabled();
        if (!r.enabled)
            return r;
        r.storage = cloudVersion;
        r.protocols = cloudVersion->replaceNodeDomainProtocols();
        if (cloudVersion->ddnsDomainMap.empty()) {
            r.nodeNames = cloudVersion->nodeNames();
            return r;
        }
        r.map = cloudVersion->ddnsDomainMap;
        r.working = cloudVersion->copyDdnsWorkingMaps();
        return r;
    }

    bool usesMap() const { return enabled && !map.empty(); }

    std::string apply(std::string text)
    {
        if (!enabled)
            return text;
        if (map.empty())
            return nodeNames.empty() ? text : ProxyServerRewrite::replaceAllProxyServer(text, nodeNames, protocols);
        return ProxyServerRewrite::applyDdnsDomainMapToProxies(text, map, working.assignedHosts, working.bindings,
                                                               working.positions, protocols);
    }

    // The maps the rewrite changed become the storage's working maps again.
    void storeMaps()
    {
        if (usesMap())
            storage->restoreDdnsWorkingMaps(std::move(working));
    }
};

struct PreparedText
{
    std::string text;
    // A second copy for the validation, which consumes its own: made on the worker, since
    // copying megabytes on the event loop is itself a stall.
    std::string validationText;
    ServerReplacement replacement;
};

} // namespace

QCoro::Task<Profile> saveFile(Profile profile, QByteArray bytes, bool applyServerReplacement,
                              CloudVersionStorage *cloudVersion, CoreClient &core)
{
    // Checked as bytes, converted, rewritten and copied for the validation on a worker: a
    // subscription runs to megabytes, and each of these passes (into fresh pages) held the event
    // loop.
    auto preparing = runInBackground([owned = std::move(bytes),
                                      replacement = ServerReplacement::fromStorage(applyServerReplacement, cloudVersion)]() mutable {
        if (!QByteArrayView(owned).isValidUtf8())
            throw AppError("FormatException: the profile is not valid UTF-8");
        PreparedText prepared;
        prepared.text = replacement.apply(owned.toStdString());
        prepared.validationText = prepared.text;
        prepared.replacement = std::move(replacement);
        return prepared;
    });
    PreparedText prepared = co_await std::move(preparing);
    prepared.replacement.storeMaps();

    const std::string message = co_await core.validateConfigWithData(std::move(prepared.validationText));
    if (!message.empty())
        throw AppError(message);

    // Written through the store's atomic replace: no empty file is ever left behind.
    const QString path = co_await getFile(profile);
    co_await ProfileStorage::writeProfile(path, std::move(prepared.text));
    profile.lastUpdateDate = scheduler().now();
    co_return profile;
}

} // namespace ProfileUpdate
