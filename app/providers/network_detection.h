#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "common/scheduler.h"
#include "models/ip_info.h"
#include "models/result.h"
#include "models/selector_states.h"
#include "request/cancel_token.h"
#include "state/state.h"

// Looks up the computer's public address for the dashboard's card: at most one check at a time,
// the newest request wins, and while the proxy stays stopped a known address is reused.
class NetworkDetection final : public state::Notifier<NetworkDetectionState>
{
public:
    static constexpr Millis kDebounce{300};
    // The lookup itself: the address, a success without data when every service failed, or an
    // error (for one, "cancelled").
    using CheckIp = std::function<QCoro::Task<Result<IpInfo>>(CancelToken)>;
    // The HTTP layer's lookup by default; tests put their own here.
    static CheckIp &checkIp();

    void startCheck();

protected:
    NetworkDetectionState build(state::Ref &ref) override;

private:
    QCoro::Task<void> runCheck();

    // Cleared when the notifier goes away, so a pending debounce or an answer arriving later does
    // not touch it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::optional<bool> m_previousStarted;
    std::optional<CancelToken> m_cancel;
    std::int64_t m_newestStamp = 0;
    std::uint64_t m_sequence = 0;
};

extern const state::NotifierProvider<NetworkDetection> networkDetectionProvider;
