/*
 * Remembers in the preferences which announcements were shown automatically and which were read on
 * the dashboard. Marks and checks meet because both build their key from the same prefix and
 * signature. Without a store the marks do nothing, and the checks answer as if nothing had been
 * marked.
 */
#include "announcement_manager.h"

#include <cstdint>

#include <QString>

#include "common/preferences.h"

std::string AnnouncementManager::_signature(const CloudVersionData &data)
{
    const std::string joined = data.title.value_or("") + "|" + data.content.value_or("") + "|" +
                               data.btnTitle.value_or("") + "|" + data.img_url.value_or("");
    const QString text = QString::fromStdString(joined);
    // Unsigned 32-bit arithmetic wraps on overflow, which the hash relies on; a wider type would
    // change the signatures and orphan the flags already stored.
    std::uint32_t h = 0;
    for (const QChar unit : text) {
        h += unit.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= 0x3FFFFFFFu;
    if (h == 0)
        h = 1;
    return std::to_string(h);
}

QCoro::Task<bool> AnnouncementManager::shouldAutoShow(CloudVersionData data)
{
    // Only the number 1 lets it show: 1 and 1.0 pass, while true, "1" and an absent value do not.
    if (!data.show || !data.show->is_number() || data.show->get<double>() != 1.0)
        co_return false;
    auto pending = preferences().getInstance();
    auto store = co_await std::move(pending);
    if (!store)
        co_return true;
    co_return !store->getBool(kAutoShownPrefix + _signature(data)).value_or(false);
}

QCoro::Task<void> AnnouncementManager::markAutoShown(CloudVersionData data)
{
    if (auto store = co_await preferences().getInstance())
        store->setBool(kAutoShownPrefix + _signature(data), true);
}

QCoro::Task<void> AnnouncementManager::markDashboardAnnouncementRead(CloudVersionData data)
{
    if (auto store = co_await preferences().getInstance())
        store->setBool(kDashboardReadPrefix + _signature(data), true);
}

QCoro::Task<bool> AnnouncementManager::isDashboardAnnouncementRead(CloudVersionData data)
{
    auto pending = preferences().getInstance();
    auto store = co_await std::move(pending);
    if (!store)
        co_return false;
    co_return store->getBool(kDashboardReadPrefix + _signature(data)).value_or(false);
}
