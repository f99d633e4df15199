/*
 * A lookup of the public address is debounced, run as a coroutine and published first as loading,
 * then as an address or as nothing. startCheck hands runCheck to the debouncer; runCheck cancels
 * the lookup before it and drops an answer that a newer check has overtaken. The shared alive flag
 * has to be tested before members are touched after a delay or a suspension.
 */
#include "providers/network_detection.h"

#include "common/debouncer.h"
#include "request/request.h"
#include "providers/app_state_providers.h"
#include "providers/tray_state_providers.h"

const state::NotifierProvider<NetworkDetection> networkDetectionProvider("networkDetectionProvider",
                                                                         state::Lifetime::keepAlive);

NetworkDetection::CheckIp &NetworkDetection::checkIp()
{
    static CheckIp fn = [](CancelToken token) { return request().checkIp(std::move(token)); };
    return fn;
}

NetworkDetectionState NetworkDetection::build(state::Ref &ref)
{
    ref.onDispose([this] {
        *m_alive = false;
        if (m_cancel)
            m_cancel->cancel();
    });
    return NetworkDetectionState{};
}

void NetworkDetection::startCheck()
{
    debouncer().call(
        FunctionTag::checkIp,
        [this, alive = m_alive] {
            if (*alive)
                runCheck();
        },
        kDebounce);
}

QCoro::Task<void> NetworkDetection::runCheck()
{
    if (!ref().read(initProvider))
        co_return;
    const bool started = ref().read(isStartProvider);
    // An empty m_previousStarted does not equal false, so the first check runs even while stopped.
    // A failed check leaves ipInfo empty, so the next one runs too.
    if (!started && m_previousStarted == false && state().ipInfo)
        co_return;
    // The stamp is the wall clock at the start; a sequence number breaks ties of checks started
    // within the same millisecond, so the newest one always wins.
    const std::int64_t stamp = scheduler().nowMs();
    const std::uint64_t sequence = ++m_sequence;
    m_newestStamp = stamp;
    if (m_cancel)
        m_cancel->cancel();
    CancelToken token;
    m_cancel = token;
    setState(NetworkDetectionState{true, std::nullopt});
    m_previousStarted = started;
    // The local copy keeps the flag readable after the suspension, when this object may already be
    // destroyed.
    auto alive = m_alive;
    const Result<IpInfo> result = co_await checkIp()(token);
    if (!*alive)
        co_return;
    if (m_newestStamp != stamp || m_sequence != sequence)
        co_return;
    if (!result.isSuccess() || !result.data)
        setState(NetworkDetectionState{false, std::nullopt});
    else
        setState(NetworkDetectionState{false, result.data});
}
