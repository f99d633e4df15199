#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/cloud_version_model.h"
#include "enum/enums.h"
#include "screen_services/screen_services.h"
#include "state/subscription.h"

// The dashboard page's own state: the layout (simple or professional, remembered in the
// preferences, professional only after the user confirmed), the operator's announcement strip,
// the card list of the professional grid and its column count, the core-status chip's restart and
// the DDNS indicator.
class DashboardLogic
{
public:
    static constexpr const char *kProfessionalKey = "dashboard_professional_ui_enabled";
    static constexpr double kColumnWidth = 280;

    explicit DashboardLogic(ScreenServices services);
    ~DashboardLogic();
    DashboardLogic(const DashboardLogic &) = delete;
    DashboardLogic &operator=(const DashboardLogic &) = delete;

    std::function<void()> onChanged;

    // Reads the stored layout.
    QCoro::Task<void> load();
    bool professional() const { return m_professional; }
    // Professional asks first; simple does not. The flag changes once the preference is written.
    QCoro::Task<void> switchLayout();

    // The professional grid: the stored cards offered on this platform, in their order, and the
    // columns for a content width.
    std::vector<DashboardWidget> cards() const;
    static std::vector<DashboardWidget> visibleCards(const std::vector<DashboardWidget> &stored);
    static int columns(double contentWidth);

    // Announcement strip (from the cached remote configuration, read at every sync).
    struct Announcement
    {
        bool visible = false;
        bool unread = false;
        std::string stripText;
        std::string dialogTitle;
        std::string dialogContent;
        std::string buttonText;
        std::string link;
    };
    // Brings the strip in line with the configuration after a build of the page.
    void syncAnnouncement();
    Announcement announcement() const;
    // The dialog closed (pressedButton: by its button, which also offers the link).
    void announcementClosed(bool pressedButton);
    // Whether the announcement has something to show (title, content or link not blank).
    static bool hasPayload(const CloudVersionData &data);
    // The show value; missing or null is 0, anything but an integer gives nothing.
    static std::optional<long long> showValue(const CloudVersionData &data);

    // Core-status chip.
    bool coreChipVisible() const;
    CoreStatus coreStatus() const;
    // Asks, then restarts the core without waiting for it; nothing while connecting.
    QCoro::Task<void> restartCore();

    // DDNS indicator (when the operator's configuration enables it).
    bool ddnsEnabled() const;
    DdnsDetectionStatus ddnsStatus() const;
    static std::string ddnsTapText(DdnsDetectionStatus status);
    void ddnsTapped();

private:
    void changed();
    // The loaded remote configuration's record, or none.
    const CloudVersionData *remoteConfig() const;

    ScreenServices m_services;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_professional = false;
    std::optional<std::string> m_announcementKey;
    bool m_unread = false;
    bool m_dismissed = false;
    std::set<std::string> m_opened;
    std::vector<state::Subscription> m_subscriptions;
};
