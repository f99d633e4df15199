// Adding, updating, reordering and deleting the user's subscription profiles, and pruning the files
// none of them refers to.
#include "profile_list.h"

#include "common/background.h"

#include <QFileInfo>

#include "common/app_path.h"
#include "common/common_print.h"
#include "common/file_ext.h"
#include "common/string_extension.h"
#include "common/scheduler.h"
#include "controller/proxy_groups.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_texts.h"
#include "plugins/picker.h"
#include "profile/profile_storage.h"
#include "profile/profile_update.h"
#include "profile/proxy_server_rewrite.h"
#include "profile/shaking_profile_task.h"

// Every task is built in a statement of its own before it is awaited (g++ 12 and temporaries
// inside co_await).

namespace {

// The picker's answer; nothing without a picker, when the user cancelled, or when it failed (a
// notice, no busy indicator).
template<typename T>
QCoro::Task<std::optional<T>> askPicker(const ProfileList::Dependencies &deps,
                                        std::function<QCoro::Task<std::optional<T>>(Picker &)> ask)
{
    std::optional<T> answer;
    std::function<QCoro::Task<void>()> job = [&answer, ask]() -> QCoro::Task<void> {
        auto *p = picker();
        if (!p)
            co_return;
        auto asking = ask(*p);
        answer = co_await std::move(asking);
    };
    auto run = deps.loadingRun(std::move(job), std::nullopt, true, std::nullopt);
    co_await std::move(run);
    co_return answer;
}

} // namespace

ProfileList::ProfileList(Dependencies dependencies) : m_deps(std::move(dependencies)) {}

std::vector<Profile> ProfileList::profiles() const { return m_deps.profiles->profiles(); }

QCoro::Task<std::optional<Profile>> ProfileList::loadProfileForAdd(std::function<QCoro::Task<Profile>()> load)
{
    std::optional<Profile> loaded;
    std::function<QCoro::Task<void>()> job = [&loaded, load]() -> QCoro::Task<void> {
        auto task = load();
        loaded = co_await std::move(task);
    };
    auto run = m_deps.loadingRun(std::move(job), LoadingTag::profiles, false, appLocalizations().addProfile());
    co_await std::move(run);
    co_return loaded;
}

QCoro::Task<void> ProfileList::addProfileFormURL(std::string url)
{
    m_deps.global->popToRoot();
    m_deps.scheduleManualSubscriptionLikeDdnsPauseWindow(kManualSubscriptionDdnsRetry);
    m_deps.view->setCurrentPageLabel(PageLabel::profiles);
    auto core = m_deps.core;
    std::function<QCoro::Task<Profile>()> load = [core, url]() -> QCoro::Task<Profile> {
        auto update = core->updateProfileDocument(Profile::normal(std::nullopt, url), true);
        co_return co_await std::move(update);
    };
    auto adding = loadProfileForAdd(std::move(load));
    const auto added = co_await std::move(adding);
    if (!added) {
        m_deps.scheduleManualSubscriptionLikeDdnsReplace(kFailedAddDdnsReplace);
        co_return;
    }
    putProfile(*added);
}

QCoro::Task<void> ProfileList::addProfileFormFile()
{
    std::function<QCoro::Task<std::optional<PickedFile>>(Picker &)> ask = [](Picker &p) { return p.pickerFile(); };
    auto picking = askPicker(m_deps, std::move(ask));
    const auto picked = co_await std::move(picking);
    if (!picked || picked->bytes.isEmpty() || !m_deps.global->isMounted())
        co_return;
    const PickedFile file = *picked;
    m_deps.global->popToRoot();
    m_deps.view->setCurrentPageLabel(PageLabel::profiles);
    auto core = m_deps.core;
    std::function<QCoro::Task<Profile>()> load = [core, file]() -> QCoro::Task<Profile> {
        auto save = core->saveProfileDocument(Profile::normal(file.name), file.bytes, true);
        co_return co_await std::move(save);
    };
    auto adding = loadProfileForAdd(std::move(load));
    const auto added = co_await std::move(adding);
    if (added)
        putProfile(*added);
}

QCoro::Task<void> ProfileList::addProfileFormQrCode()
{
    std::function<QCoro::Task<std::optional<std::string>>(Picker &)> ask = [](Picker &p) {
        return p.pickerConfigQRCode();
    };
    auto picking = askPicker(m_deps, std::move(ask));
    const auto text = co_await std::move(picking);
    if (!text)
        co_return;
    // Not awaited: the add shows its own progress and errors.
    auto add = addProfileFormURL(*text);
    (void)add;
}

void ProfileList::putProfile(Profile profile)
{
    const auto id = profile.id;
    auto put = m_deps.profiles->putProfile(std::move(profile));
    (void)put;
    m_deps.profiles->setCurrentProfileId(id);
}

void ProfileList::reorder(std::vector<Profile> profiles) { m_deps.profiles->reorderProfiles(std::move(profiles)); }

QCoro::Task<void> ProfileList::deleteProfile(std::int64_t id)
{
    const bool wasCurrent = m_deps.profiles->currentProfileId() == id;
    m_deps.profiles->deleteProfile(id);
    auto clear = clearEffect(id);
    (void)clear;
    if (!wasCurrent)
        co_return;
    const auto rest = m_deps.profiles->profiles();
    if (!rest.empty()) {
        m_deps.profiles->setCurrentProfileId(rest.front().id);
        co_return;
    }
    m_deps.profiles->setCurrentProfileId(std::nullopt);
    // Proxying ends with the last profile.
    auto stop = m_deps.stopProxying();
    (void)stop;
}

QCoro::Task<void> ProfileList::clearEffect(std::int64_t id)
{
    try {
        const QString profilePath = co_await m_deps.paths->getProfilePath(QString::number(id));
        const QString providersPath = co_await m_deps.paths->getProvidersDirPath(QString::number(id));
        FileSystemEntityExt::safeDelete(profilePath, true);
        auto remove = m_deps.core->deleteFile(providersPath);
        const std::string refused = co_await std::move(remove);
        if (!refused.empty())
            commonPrint().log("Removing a profile's providers failed: " + refused);
    } catch (...) {
        // Started without waiting by deleteProfile: nothing may escape into the event loop.
        commonPrint().log("Removing a profile's files failed: " + describeException(std::current_exception()));
    }
}

QCoro::Task<std::optional<std::string>> ProfileList::readStoredDocument(Profile profile)
{
    try {
        const QString path = co_await ProfileUpdate::file(std::move(profile));
        if (!QFileInfo::exists(path))
            co_return std::nullopt;
        auto read = ProfileStorage::readProfile(path);
        co_return co_await std::move(read);
    } catch (...) {
        commonPrint().log("Reading the stored profile failed: " + describeException(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<void> ProfileList::clearChangedDelays(std::string before, std::string after)
{
    // Two whole documents parsed: on a worker, which also frees them.
    auto comparing = runInBackground([old = std::move(before), now = std::move(after)] {
        return ProxyServerRewrite::changedProxyNamesFromProxiesYaml(old, now);
    });
    const auto changed = co_await std::move(comparing);
    if (!changed.empty())
        m_deps.groups->clearDelayNames(std::set<std::string>(changed.begin(), changed.end()));
}

QCoro::Task<void> ProfileList::updateProfile(Profile profile) { return updateProfile(std::move(profile), {}); }

QCoro::Task<void> ProfileList::updateProfile(Profile profile, UpdateOptions options)
{
    const std::string updatingKey = profile.updatingKey();
    if (options.showLoading)
        m_deps.profiles->setIsUpdating(updatingKey, true);
    std::exception_ptr failure;
    // A profile made for this download (a new subscription) is not in the store yet and is stored
    // with what the download brought; one that was stored and is gone afterwards was deleted.
    const auto storedAtStart = ProfilesExt::getProfile(m_deps.profiles->profiles(), profile.id);
    try {
        auto readOld = readStoredDocument(profile);
        auto before = co_await std::move(readOld);
        const bool replace = options.applyServerReplacement && m_deps.ddnsEnabled();
        auto update = m_deps.core->updateProfileDocument(profile, replace);
        const Profile downloaded = co_await std::move(update);
        // Without a stored document every proxy of the new one counts as added.
        auto readNew = readStoredDocument(downloaded);
        auto after = co_await std::move(readNew);
        std::optional<std::string> comparisonFailure;
        try {
            if (after) {
                auto clearing = clearChangedDelays(before ? std::move(*before) : std::string(), std::move(*after));
                co_await std::move(clearing);
            }
        } catch (...) {
            comparisonFailure = describeException(std::current_exception());
        }
        if (comparisonFailure)
            commonPrint().log("Comparing the proxies of an update failed: " + *comparisonFailure);
        // The user may have chosen proxies, renamed or deleted the profile during the download:
        // the stored profile as it is now takes what the download brought, nothing else. A profile
        // deleted meanwhile stays deleted.
        const auto now = ProfilesExt::getProfile(m_deps.profiles->profiles(), downloaded.id);
        if (now || !storedAtStart) {
            Profile updated = now.value_or(downloaded);
            if (now) {
                // The caller may point the profile at another address with this update; an address
                // the user typed in meanwhile wins.
                if (storedAtStart && now->url == storedAtStart->url)
                    updated.url = profile.url;
                updated.label = StringNullExt::takeFirstValid(now->label, {downloaded.label});
                updated.subscriptionInfo = downloaded.subscriptionInfo;
                updated.lastUpdateDate = downloaded.lastUpdateDate;
            }
            const bool isCurrent = m_deps.profiles->currentProfileId() == updated.id;
            auto put = m_deps.profiles->putProfile(updated);
            co_await std::move(put);
            if (options.applyNow && isCurrent)
                m_deps.applyProfileDebounce();
        } else {
            // Replaced or deleted while it downloaded: its files were removed then, and the
            // document this download stored afterwards (with the nodes' credentials) goes too.
            auto clear = clearEffect(downloaded.id);
            co_await std::move(clear);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    m_deps.profiles->setIsUpdating(updatingKey, false);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> ProfileList::updateProfiles()
{
    if (m_deps.ddnsEnabled())
        m_deps.scheduleManualSubscriptionLikeDdnsPauseWindow(std::nullopt);
    const auto currentId = m_deps.profiles->currentProfileId();
    bool updatedCurrent = false;
    const std::vector<Profile> profiles = m_deps.profiles->profiles();
    for (const Profile &profile : profiles) {
        if (profile.url.empty())
            continue;
        UpdateOptions options;
        options.applyNow = false;
        options.applyServerReplacement = false;
        auto update = updateProfile(profile, options);
        co_await std::move(update);
        updatedCurrent = updatedCurrent || profile.id == currentId;
    }
    if (!updatedCurrent) {
        m_deps.groups->updateGroupsDebounce(Millis(0));
        co_return;
    }
    m_deps.proxies->clearDelays();
    auto apply = m_deps.applyProfile(true, true);
    co_await std::move(apply);
    co_await m_deps.groups->updateGroups();
    co_await sleepFor(kUpdateProfilesSettle);
}

QCoro::Task<void> ProfileList::updateSubscriptionsOnStartup()
{
    std::vector<Profile> subscriptions;
    for (const Profile &profile : m_deps.profiles->profiles())
        if (!profile.url.empty())
            subscriptions.push_back(profile);
    if (subscriptions.empty())
        co_return;
    m_deps.profiles->setStartupSubscriptionUpdating(true);
    bool failed = false;
    std::exception_ptr unexpected;
    try {
        for (const Profile &profile : subscriptions) {
            auto update = updateProfile(profile);
            try {
                co_await std::move(update);
            } catch (...) {
                commonPrint().log("startup subscription update failed: "
                                  + describeException(std::current_exception()));
                failed = true;
            }
        }
    } catch (...) {
        unexpected = std::current_exception();
    }
    m_deps.profiles->setStartupSubscriptionUpdating(false);
    if (unexpected)
        std::rethrow_exception(unexpected);
    // With DDNS on, its own detection tells the user about stale addresses.
    if (failed && !m_deps.ddnsEnabled())
        m_deps.global->showNotifier(FixedText::startupProfileUpdateFailed);
}

QCoro::Task<void> ProfileList::shakingStore()
{
    std::vector<std::int64_t> profileIds;
    for (const Profile &profile : m_deps.profiles->profiles())
        profileIds.push_back(profile.id);
    auto listScripts = m_deps.profiles->scriptIds();
    std::vector<std::int64_t> scriptIds = co_await std::move(listScripts);
    auto scan = shakingProfileTask(std::move(profileIds), std::move(scriptIds));
    const std::vector<QString> paths = co_await std::move(scan);
    // Every deletion is started before any answer is awaited; the first refusal is raised once
    // all of them have ended.
    std::vector<QCoro::Task<std::string>> deletions;
    deletions.reserve(paths.size());
    for (const QString &path : paths)
        deletions.push_back(m_deps.core->deleteFile(path));
    std::optional<std::string> firstRefusal;
    for (auto &deletion : deletions) {
        const std::string answer = co_await std::move(deletion);
        if (!answer.empty() && !firstRefusal)
            firstRefusal = answer;
    }
    if (firstRefusal)
        throw AppError(*firstRefusal);
}

void ProfileList::autoApplyProfile()
{
    scheduler().singleShot(Millis(0), [this] {
        auto apply = m_deps.applyProfile(false, false);
        (void)apply;
    });
}
