#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "common/scheduler.h"
#include "enum/enums.h"
#include "models/group.h"
#include "models/profile.h"
#include "screen_services/screen_services.h"
#include "state/subscription.h"

// The line card: the line selected in the profile's main group, the loading text while groups
// are missing, and the default line that every profile gets once (chosen from the middle of the
// main group and selected through the core, remembered per profile in the preferences).
//
// Attempts at the default line run when their inputs change (profile, mode, selections, groups,
// the end of the start-up subscription update). An attempt that has to wait for something else
// (no groups for the mode, only computed groups, a refused change) tries again after a back-off
// of 1 s doubling to 30 s, so a profile that can never get a line does not keep the core busy.
class LineSelectCardLogic
{
public:
    static constexpr Millis kEmptyGroupsWait{60000};
    static constexpr Millis kFirstRetry{1000};
    static constexpr Millis kLongestRetry{30000};

    explicit LineSelectCardLogic(ScreenServices services);
    ~LineSelectCardLogic();
    LineSelectCardLogic(const LineSelectCardLogic &) = delete;
    LineSelectCardLogic &operator=(const LineSelectCardLogic &) = delete;

    std::function<void()> onChanged;

    // The card's first frame: the first empty-groups check and the first attempt.
    void start();
    // A tap: true when the card leaves for the proxies page (the caller switches the page).
    bool tap();

    bool loading() const;
    // The selected line, "" when there is none to show.
    std::string lineName() const;
    // The card's text: the loading text, the line, or the empty text.
    std::string text() const;

    // Attempts started so far (tests watch that nothing spins).
    int attempts() const { return m_attempts; }
    bool applying() const { return m_applying; }

    // The group whose line the card shows: the profile's current group when it is selectable by
    // hand, else the first such group, else the first group.
    static std::optional<Group> resolveGroup(const std::optional<Profile> &profile, const std::vector<Group> &groups);

private:
    enum class End { done, retry };
    void requestAttempt();
    QCoro::Task<void> runAttempt();
    QCoro::Task<End> attempt();
    void scheduleRetry();
    void syncEmptyGroups(const std::vector<Group> &groups);
    void changed();

    ScreenServices m_services;
    // Cleared when the card goes away; every deferred step checks it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_applying = false;
    bool m_rerun = false;
    bool m_emptyGroupsLoading = true;
    TimerHandle m_emptyGroupsTimer;
    TimerHandle m_retryTimer;
    Millis m_nextRetry = kFirstRetry;
    int m_attempts = 0;
    std::optional<Mode> m_mode;
    std::vector<state::Subscription> m_subscriptions;
};
