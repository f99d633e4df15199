/*
 * Keeps the dashboard page's state and tells the page through onChanged when to redraw. Container
 * listeners pass on outside changes, while the layout flag moves between memory and the
 * preferences. For announcements, syncAnnouncement compares the cached remote configuration with
 * what it last handled and sets the flags, announcement builds the strip from both, and
 * announcementClosed updates the flags afterwards. Coroutines keep their own reference to the
 * shared alive flag and test it after an await before they touch the object, which may be gone by
 * then.
 */
#include "dashboard_logic.h"

#include <cmath>

#include "cloud/announcement_manager.h"
#include "common/common_print.h"
#include "common/preferences.h"
#include "common/string_extension.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_texts.h"
#include "providers/app_state_providers.h"
#include "providers/navigation_state_providers.h"
#include "remote_config/cloud_version_storage.h"
#include "state/state.h"

namespace {

using StringExtension::trimSpacesOrEmpty;

} // namespace

DashboardLogic::DashboardLogic(ScreenServices services) : m_services(std::move(services))
{
    // Without a container and controller nothing is subscribed, and the getters answer with
    // fallbacks such as the default cards and a connecting core.
    if (!m_services.ready())
        return;
    auto &c = *m_services.container;
    // Capturing this needs no alive check: the subscriptions are members, declared last, and so
    // end before the rest of the state.
    auto redraw = [this](const auto &) { changed(); };
    m_subscriptions.push_back(c.listen(dashboardStateProvider, redraw));
    m_subscriptions.push_back(c.listen(coreStatusProvider, redraw));
    m_subscriptions.push_back(c.listen(coreStatusActionVisibleProvider, redraw));
    m_subscriptions.push_back(c.listen(ddnsSmartDetectionProvider, redraw));
}

DashboardLogic::~DashboardLogic()
{
    *m_alive = false;
}

void DashboardLogic::changed()
{
    if (onChanged)
        onChanged();
}

QCoro::Task<void> DashboardLogic::load()
{
    // The local copy keeps the flag readable after this object has been destroyed.
    std::shared_ptr<bool> alive = m_alive;
    auto opening = preferences().getInstance();
    const auto store = co_await std::move(opening);
    if (!*alive || !store)
        co_return;
    // A preference that was never written counts as the simple layout.
    const bool professional = store->getBool(kProfessionalKey).value_or(false);
    if (professional != m_professional) {
        m_professional = professional;
        changed();
    }
}

QCoro::Task<void> DashboardLogic::switchLayout()
{
    std::shared_ptr<bool> alive = m_alive;
    const bool next = !m_professional;
    if (next) {
        // With no way to ask, the professional layout cannot be entered; going back to simple
        // skips this block.
        if (!m_services.confirm)
            co_return;
        auto asking = m_services.confirm(FixedText::dashboardSwitchTitle, FixedText::dashboardSwitchMessage);
        const auto answer = co_await std::move(asking);
        // The answer is optional, so this covers both a refusal (false) and a dismissed dialog (no
        // value).
        if (!*alive || answer != true)
            co_return;
    }
    auto opening = preferences().getInstance();
    const auto store = co_await std::move(opening);
    if (!*alive || !store)
        co_return;
    // The value was fixed before the question, so what is stored is what the user agreed to.
    // Without a store the layout stays as it was.
    store->setBool(kProfessionalKey, next);
    m_professional = next;
    changed();
}

std::vector<DashboardWidget> DashboardLogic::visibleCards(const std::vector<DashboardWidget> &stored)
{
    std::vector<DashboardWidget> list;
    for (const auto widget : stored)
        if (dashboardWidgetSupported(widget))
            list.push_back(widget);
    return list;
}

std::vector<DashboardWidget> DashboardLogic::cards() const
{
    if (!m_services.ready())
        return visibleCards(defaultDashboardWidgets());
    return visibleCards(m_services.container->read(dashboardStateProvider).dashboardWidgets);
}

int DashboardLogic::columns(double contentWidth)
{
    // Gives four columns for each started 280 units of width, with a minimum of eight: 560 gives
    // 8, 600 gives 12, and 0 is raised to 8.
    const int byWidth = 4 * static_cast<int>(std::ceil(contentWidth / kColumnWidth));
    return byWidth > 8 ? byWidth : 8;
}

bool DashboardLogic::hasPayload(const CloudVersionData &data)
{
    return !trimSpacesOrEmpty(data.title).empty() || !trimSpacesOrEmpty(data.content).empty() || !trimSpacesOrEmpty(data.img_url).empty();
}

// Callers treat 0 as off, 1 as shown until dismissed and more than 1 as shown regardless of
// dismissal. A string "1" or a fraction 1.0 is no integer and gives no value.
std::optional<long long> DashboardLogic::showValue(const CloudVersionData &data)
{
    if (!data.show || data.show->is_null())
        return 0;
    if (data.show->is_number_integer())
        return data.show->get<long long>();
    return std::nullopt;
}

const CloudVersionData *DashboardLogic::remoteConfig() const
{
    return m_services.cloudVersionStorage ? m_services.cloudVersionStorage->data() : nullptr;
}

// Calling changed() can lead to another build and another sync. The remembered key ends that
// cycle, because a second pass with the same content returns early. The key includes the show
// value, so going from 1 to 2 with the same signature is handled anew.
void DashboardLogic::syncAnnouncement()
{
    const CloudVersionData *data = remoteConfig();
    const auto show = data ? showValue(*data) : std::optional<long long>(0);
    // An empty show value also compares unequal to 0, so an unreadable one enters here, is
    // remembered with "?" and leaves the flags as they are.
    if (data && show != 0 && hasPayload(*data)) {
        const std::string signature = AnnouncementManager::_signature(*data);
        const std::string key = signature + "|" + (show ? std::to_string(*show) : std::string("?"));
        if (m_announcementKey == key)
            return;
        m_announcementKey = key;
        if (show == 1) {
            std::shared_ptr<bool> alive = m_alive;
            const CloudVersionData copy = *data;
            // The coroutine takes its data as parameters because those are copied into its frame.
            // Captures would stay in the closure, which is destroyed at the end of this block
            // while the coroutine may still be suspended.
            auto reading = [](DashboardLogic *self, std::shared_ptr<bool> alive, CloudVersionData data,
                              std::string key) -> QCoro::Task<void> {
                auto asking = AnnouncementManager::isDashboardAnnouncementRead(data);
                // Stays false when the lookup throws, so a failed reading counts as unread and the
                // strip is shown.
                bool read = false;
                try {
                    read = co_await std::move(asking);
                } catch (...) {
                    commonPrint().log("Reading the announcement flag failed: "
                                      + describeException(std::current_exception()));
                }
                // The alive test comes first because self may dangle. The key test drops a late
                // answer for an announcement that has been replaced or cleared meanwhile.
                if (!*alive || self->m_announcementKey != key)
                    co_return;
                self->m_dismissed = read;
                self->m_unread = !read;
                self->changed();
            };
            auto task = reading(this, alive, copy, key);
            (void)task;
        } else if (show && *show > 1) {
            // Opened signatures are held in memory only, so such an announcement is unread again
            // in a new instance.
            m_dismissed = false;
            m_unread = !m_opened.contains(signature);
            changed();
        }
        return;
    }
    // Resets and redraws only when something is set; an unconditional redraw here would keep
    // triggering builds.
    if (m_announcementKey || m_unread || m_dismissed) {
        m_announcementKey.reset();
        m_unread = false;
        m_dismissed = false;
        changed();
    }
}

DashboardLogic::Announcement DashboardLogic::announcement() const
{
    Announcement a;
    const CloudVersionData *data = remoteConfig();
    if (!data || !hasPayload(*data))
        return a;
    const auto show = showValue(*data);
    // An unreadable show value hides the strip, as does 0 or a negative number.
    a.visible = show && ((*show == 1 && !m_dismissed) || *show > 1);
    a.unread = m_unread;
    const std::string title = trimSpacesOrEmpty(data->title);
    a.stripText = title.empty() ? std::string(FixedText::announcementStrip) : FixedText::announcementStripLabel + title;
    a.dialogTitle = data->title.value_or(FixedText::announcementTitle);
    a.dialogContent = data->content.value_or("");
    a.buttonText = data->btnTitle.value_or(FixedText::closeButton);
    a.link = trimSpacesOrEmpty(data->img_url);
    return a;
}

void DashboardLogic::announcementClosed(bool pressedButton)
{
    const CloudVersionData *data = remoteConfig();
    if (!data)
        return;
    // Works on a copy so that the calls below cannot change the record in the middle of this
    // method.
    const CloudVersionData copy = *data;
    const std::string link = trimSpacesOrEmpty(copy.img_url);
    if (pressedButton && !link.empty() && m_services.openUrl) {
        auto opening = m_services.openUrl(link);
        (void)opening;
    }
    const auto show = showValue(copy);
    if (show == 1) {
        // Marking is not awaited; the flags below change at once, so the strip disappears without
        // waiting for it.
        auto marking = AnnouncementManager::markDashboardAnnouncementRead(copy);
        (void)marking;
        m_dismissed = true;
        m_unread = false;
        changed();
    } else if (show && *show > 1) {
        // Stores the signature without the show value, so raising show from 2 to 3 does not make
        // the same announcement unread again.
        m_opened.insert(AnnouncementManager::_signature(copy));
        m_unread = false;
        changed();
    }
}

bool DashboardLogic::coreChipVisible() const
{
    return m_services.ready() && m_services.container->read(coreStatusActionVisibleProvider);
}

CoreStatus DashboardLogic::coreStatus() const
{
    return m_services.ready() ? m_services.container->read(coreStatusProvider) : CoreStatus::connecting;
}

QCoro::Task<void> DashboardLogic::restartCore()
{
    std::shared_ptr<bool> alive = m_alive;
    if (!m_services.ready() || !m_services.confirm)
        co_return;
    const CoreStatus status = coreStatus();
    // Also ignores taps while a restart is already bringing the core up.
    if (status == CoreStatus::connecting)
        co_return;
    const auto &texts = appLocalizations();
    const std::string message = status == CoreStatus::connected ? texts.forceRestartCoreTip() : texts.restartCoreTip();
    auto asking = m_services.confirm(texts.tip(), message);
    const auto answer = co_await std::move(asking);
    if (!*alive || answer != true)
        co_return;
    auto restarting = m_services.controller->coreLifecycle().restartCore();
    (void)restarting;
}

bool DashboardLogic::ddnsEnabled() const
{
    return m_services.cloudVersionStorage && m_services.cloudVersionStorage->ddnsFeatureEnabled();
}

DdnsDetectionStatus DashboardLogic::ddnsStatus() const
{
    // Without services the status reads as checking, so a tap gives the initialising text.
    return m_services.ready() ? m_services.container->read(ddnsSmartDetectionProvider).status
                              : DdnsDetectionStatus::checking;
}

std::string DashboardLogic::ddnsTapText(DdnsDetectionStatus status)
{
    switch (status) {
    case DdnsDetectionStatus::checking:
        return FixedText::smartDetectionInitializing;
    case DdnsDetectionStatus::success:
        return FixedText::smartDetectionOn;
    case DdnsDetectionStatus::failed:
        return FixedText::smartDetectionNotEffective;
    }
    return {};
}

void DashboardLogic::ddnsTapped()
{
    if (m_services.notify)
        m_services.notify(ddnsTapText(ddnsStatus()));
}
