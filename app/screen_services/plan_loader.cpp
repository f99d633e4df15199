/*
 * Loads the account's plan into vipProvider and then refreshes the subscription profile. load()
 * first publishes what the current profile already knows, then the cloud's answer, and hands the
 * resolved addresses to canUpdateProfile(), which tries them in order through
 * updateProfileFromUrl(). These coroutines can outlast the loader, so a shared flag, cleared by
 * the destructor, tells load() and canUpdateProfile() when to stop. Addresses hold the account's
 * token and are cut down to their origin before an error is logged.
 */
#include "plan_loader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QUrl>

#include "cloud/cloud_request.h"
#include "l10n/fixed_texts.h"
#include "remote_config/cloud_version_storage.h"
#include "cloud/login_state.h"
#include "common/app_error.h"
#include "common/common_print.h"
#include "common/future_ext.h"
#include "common/string_extension.h"
#include "controller/app_controller.h"
#include "providers/database_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "state/state.h"

namespace {

// A missing or non-numeric field counts as 0, so the traffic sums need no checks of their own.
double number(const CloudRecord::Num &value)
{
    if (!value || !value->is_number())
        return 0;
    return value->get<double>();
}

// A cloud timestamp in whole seconds. One past the year 9999 is no expiry (a date cannot show it,
// nor can its milliseconds be counted); one before 1970 is long past like 0.
std::optional<std::int64_t> seconds(const CloudRecord::Num &value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    const double number = std::floor(value->get<double>());
    // Tested before the cast below, since converting a double outside the integer's range is
    // undefined.
    if (!std::isfinite(number) || number > double(SubscriptionInfo::kLatestExpire))
        return std::nullopt;
    return static_cast<std::int64_t>(std::max(0.0, number));
}

// Whether an expiry (Unix seconds) lies before now: seconds times 1000 against the milliseconds,
// without multiplying.
bool isPast(std::int64_t secs, qint64 nowMs)
{
    // With secs 10, a clock of 10000 ms is not past yet, while 10500 ms is: the seconds are equal
    // but 500 ms remain.
    const qint64 nowSecs = nowMs / 1000;
    return secs < nowSecs || (secs == nowSecs && nowMs % 1000 > 0);
}

// The address with its path, query and user information removed: they hold the account's token.
std::string originOf(const std::string &address)
{
    const QUrl url(QString::fromStdString(address));
    if (!url.isValid() || url.host().isEmpty())
        return "<address>";
    QString text = url.scheme() + "://" + url.host(QUrl::FullyEncoded);
    // port() is -1 when the address names none.
    if (url.port() >= 0)
        text += ":" + QString::number(url.port());
    return text.toStdString();
}

// An error text with every copy of the address replaced by its origin.
std::string withoutAddress(std::string text, const std::string &address)
{
    // An empty address would match at every position and the loop would never end.
    if (address.empty())
        return text;
    const std::string origin = originOf(address);
    // The search resumes behind the inserted origin. An address that is nothing but its origin
    // would otherwise be found again at the same place forever.
    for (auto at = text.find(address); at != std::string::npos; at = text.find(address, at + origin.size()))
        text.replace(at, address.size(), origin);
    return text;
}

} // namespace

PlanLoader::PlanLoader(ScreenServices services) : m_services(std::move(services)) {}

// Running coroutines and the vipLoader callback share this flag and may outlive the object;
// clearing it tells them that the loader is gone.
PlanLoader::~PlanLoader()
{
    *m_alive = false;
}

void PlanLoader::registerWithLoginState()
{
    if (!m_services.loginState)
        return;
    std::weak_ptr<bool> alive = m_alive;
    PlanLoader *self = this;
    m_services.loginState->vipLoader = [alive, self]() -> QCoro::Task<void> {
        // Both tests are needed: a load still running keeps the flag itself in existence after the
        // destructor has cleared it.
        if (alive.expired() || !*alive.lock())
            co_return;
        auto loading = self->load();
        co_await std::move(loading);
    };
}

std::string PlanLoader::expireText(std::optional<std::int64_t> secs, qint64 nowMs)
{
    // The limit is tested here too, because modelFromProfile() passes an expiry that has not gone
    // through seconds().
    if (!secs || *secs > SubscriptionInfo::kLatestExpire)
        return FixedText::planUnlimited;
    if (isPast(*secs, nowMs))
        return FixedText::planExpired;
    // "HH": the 12-hour field would show 15:00 as 03:00 with nothing to tell them apart.
    return QDateTime::fromSecsSinceEpoch(*secs).toLocalTime().toString("yyyy-MM-dd HH:mm:ss").toStdString();
}

// Units step by 1024: 1610612736 bytes give "1.50GB", 524288 give "0.50MB", and anything below one
// GB is shown in MB.
std::string PlanLoader::transferText(double bytes)
{
    static constexpr double kGiB = 1073741824.0;
    static constexpr double kTiB = 1099511627776.0;
    double value = bytes / 1024 / 1024;
    const char *unit = "MB";
    if (bytes >= kTiB) {
        value = bytes / kTiB;
        unit = "TB";
    } else if (bytes >= kGiB) {
        value = bytes / kGiB;
        unit = "GB";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%s", value, unit);
    return text;
}

VipModel PlanLoader::modelFromAnswer(const CloudSubscribeModel &answer, qint64 nowMs)
{
    VipModel model;
    const auto &data = answer.data;
    const double used = data ? number(data->u) + number(data->d) : 0;
    const double total = data ? number(data->transfer_enable) : 0;
    // Without a total there is nothing to divide by, and use beyond the total is held at 1.
    model.usedRatio = total > 0 ? std::clamp(used / total, 0.0, 1.0) : 0.0;
    const auto expiredAt = data ? seconds(data->expired_at) : std::nullopt;
    const bool expired = expiredAt && isPast(*expiredAt, nowMs);
    const bool hasPlan = data && data->plan_id && !data->plan_id->is_null();
    // A total of 0 is abnormal as well, since used >= total then holds even with nothing used.
    model.state = !data || !hasPlan || expired || used >= total ? VipState::abnormal : VipState::normal;
    // The plan's name comes from the server, and reads as a label.
    if (data && data->plan && data->plan->name)
        model.planName = StringExtension::withoutControlCharacters(*data->plan->name);
    model.expiryText = expireText(expiredAt, nowMs);
    model.usedTrafficText = transferText(used);
    model.totalTrafficText = transferText(total);
    if (data && data->email)
        model.email = *data->email;
    return model;
}

std::optional<VipModel> PlanLoader::modelFromProfile(const Profile &profile, qint64 nowMs)
{
    // Without a positive total there is no plan to show, and load() then publishes nothing before
    // the cloud answers.
    if (!profile.subscriptionInfo || profile.subscriptionInfo->total <= 0)
        return std::nullopt;
    const auto &info = *profile.subscriptionInfo;
    // In a profile, an expiry below 1 means unlimited, whereas a cloud expiry of 0 counts as
    // expired.
    const bool expired = info.expire >= 1 && isPast(info.expire, nowMs);
    // Converted before adding, so the sum is not bound to an integer's range.
    const double used = double(info.upload) + double(info.download);
    VipModel model;
    model.state = !expired && used < double(info.total) ? VipState::normal : VipState::abnormal;
    model.planName = profile.label;
    model.expiryText = info.expire < 1 ? std::string(FixedText::planUnlimited) : expireText(info.expire, nowMs);
    model.usedTrafficText = transferText(used);
    model.totalTrafficText = transferText(double(info.total));
    model.usedRatio = std::clamp(used / double(info.total), 0.0, 1.0);
    return model;
}

void PlanLoader::publish(const VipModel &model)
{
    if (m_services.ready())
        m_services.container->notifier(vipProvider).setState(model);
}

QCoro::Task<void> PlanLoader::load()
{
    // This copy lives in the coroutine's frame, so the flag can still be read after the loader is
    // destroyed.
    std::shared_ptr<bool> alive = m_alive;
    if (!m_services.ready())
        co_return;
    auto *container = m_services.container;
    if (const auto profile = container->read(currentProfileProvider))
        if (const auto cached = modelFromProfile(*profile, scheduler().nowMs()))
            publish(*cached);
    std::exception_ptr failure;
    std::vector<std::string> addresses;
    try {
        auto fetching = screenCloud(m_services.cloudRequest).getSubscribe();
        // Throwing instead of returning a model sends a timeout down the same path as any other
        // cloud failure.
        std::function<CloudSubscribeModel()> onTimeout = []() -> CloudSubscribeModel {
            throw AppError("The plan did not arrive within 25 seconds");
        };
        auto bounded = FutureExt::withTimeout<CloudSubscribeModel>(std::move(fetching), kTimeout, onTimeout);
        const CloudSubscribeModel answer = co_await std::move(bounded);
        // Tested before any member is touched again after the wait.
        if (!*alive)
            co_return;
        publish(modelFromAnswer(answer, scheduler().nowMs()));
        const auto *config = m_services.cloudVersionStorage ? m_services.cloudVersionStorage->data() : nullptr;
        const std::string subUrl = config && config->subUrl ? *config->subUrl : std::string();
        const std::string address = answer.data && answer.data->subscribe_url ? *answer.data->subscribe_url : std::string();
        auto candidates = resolveSubscribeProfileUrls(subUrl, address);
        // Copied before the candidates are moved away. The raw address joins them because an error
        // text may quote either form.
        addresses = candidates;
        addresses.push_back(address);
        if (!candidates.empty()) {
            auto updating = canUpdateProfile(std::move(candidates));
            co_await std::move(updating);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    std::string reason = describeException(failure);
    for (const auto &known : addresses)
        reason = withoutAddress(reason, known);
    commonPrint().log("Dashboard subscription loading failed: " + reason + "\n");
    // Only a plan still loading turns into an error; one already published, from the profile or
    // the cloud, stays when a later step fails.
    if (*alive && container->read(vipProvider).state == VipState::loading) {
        VipModel error;
        error.state = VipState::error;
        publish(error);
    }
}

QCoro::Task<bool> PlanLoader::canUpdateProfile(std::vector<std::string> candidates)
{
    std::shared_ptr<bool> alive = m_alive;
    std::exception_ptr last;
    for (const auto &candidate : candidates) {
        bool refreshed = false;
        bool failed = false;
        try {
            auto updating = updateProfileFromUrl(candidate);
            refreshed = co_await std::move(updating);
        } catch (...) {
            failed = true;
            last = std::current_exception();
        }
        // Only an exception moves on to the next candidate. One that finishes ends the search,
        // even if it reports that nothing was refreshed.
        if (!failed)
            co_return refreshed;
        // The address carries the account's token: only its scheme and host reach the log.
        commonPrint().log("Subscription candidate failed: " + originOf(candidate)
                          + ", error: " + withoutAddress(describeException(last), candidate));
        if (!*alive)
            break;
    }
    // The last failure goes up to load(), which logs it; an empty list just gives false.
    if (last)
        std::rethrow_exception(last);
    co_return false;
}

// The address is taken by value, so the coroutine owns its text across every wait.
QCoro::Task<bool> PlanLoader::updateProfileFromUrl(std::string url)
{
    // Held in locals, so the steps after a wait do not read the loader's members.
    auto *container = m_services.container;
    auto *controller = m_services.controller;
    std::optional<Profile> profile = container->read(currentProfileProvider);
    const auto currentId = container->read(currentProfileIdProvider);
    // When there is no current profile but its id is set, the profile is looked up in the stored
    // list.
    if (!profile && currentId)
        profile = ProfilesExt::getProfile(container->read(profilesProvider), currentId);
    if (!profile) {
        // Downloaded and stored first, then made current and applied without notices.
        Profile created = Profile::normal(std::nullopt, url);
        ProfileList::UpdateOptions options;
        options.applyNow = false;
        auto downloading = controller->profileList().updateProfile(created, options);
        co_await std::move(downloading);
        // Read back from the list, because the stored entry is the one made current, not the local
        // record the download started from.
        const auto stored = ProfilesExt::getProfile(container->read(profilesProvider), created.id);
        if (!stored)
            throw AppError("The downloaded profile was not stored");
        controller->profileList().putProfile(*stored);
        auto applying = controller->applyProfile(true, true);
        co_await std::move(applying);
        co_return true;
    }
    if (!url.empty() && url != profile->url)
        profile->url = url;
    // Kept for comparison: a changed update date is the sign that the download stored something
    // new.
    const auto before = profile->lastUpdateDate;
    auto updating = controller->profileList().updateProfile(*profile);
    co_await std::move(updating);
    // Read again, since the current profile can change during the download.
    const auto id = container->read(currentProfileIdProvider);
    if (!id)
        co_return false;
    const auto after = ProfilesExt::getProfile(container->read(profilesProvider), id);
    // A profile no longer in the list also counts as refreshed; only an unchanged date gives
    // false.
    co_return !after || after->lastUpdateDate != before;
}
