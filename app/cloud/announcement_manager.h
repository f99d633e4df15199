#pragma once

#include <string>

#include <qcoro/qcorotask.h>

#include "models/cloud_version_model.h"

// The operator's one announcement (inside the remote configuration): a signature of its four
// texts, and two remembered facts per signature (shown automatically on the sign-in page,
// dismissed on the dashboard). An edited announcement has a new signature and shows afresh.
class AnnouncementManager
{
public:
    static constexpr const char *kAutoShownPrefix = "announcement_auto_shown_";
    static constexpr const char *kDashboardReadPrefix = "dashboard_announcement_read_";

    // Jenkins's one-at-a-time hash of "title|content|btnTitle|img_url" over UTF-16 code units,
    // cut to 30 bits (0 becomes 1), in decimal.
    static std::string _signature(const CloudVersionData &data);
    static QCoro::Task<bool> shouldAutoShow(CloudVersionData data);
    static QCoro::Task<void> markAutoShown(CloudVersionData data);
    static QCoro::Task<void> markDashboardAnnouncementRead(CloudVersionData data);
    static QCoro::Task<bool> isDashboardAnnouncementRead(CloudVersionData data);
};
