/*
 * Sets up the notifier families with their lifetimes, the chain that turns the content size into a
 * layout class and a mobile flag, and the timing of the busy flag. Loading measures on the
 * scheduler's monotonic clock: start notes the time, and stop either clears the flag or leaves
 * that to one timer.
 */
#include "providers/family_providers.h"

#include "providers/app_state_providers.h"

using state::Lifetime;
using state::Ref;

const state::NotifierFamily<notifiers::Loading> loadingProvider("loadingProvider", Lifetime::keepAlive);
const state::NotifierFamily<notifiers::Query> queryProvider("queryProvider", Lifetime::autoDispose);
const state::NotifierFamily<notifiers::SelectedItems> selectedItemsProvider("selectedItemsProvider", Lifetime::autoDispose);
const state::NotifierFamily<notifiers::SelectedItem> selectedItemProvider("selectedItemProvider", Lifetime::autoDispose);
const state::NotifierFamily<notifiers::IsUpdating> isUpdatingProvider("isUpdatingProvider", Lifetime::autoDispose);

const state::Provider<double> viewWidthProvider(
    "viewWidthProvider", [](Ref &ref) { return ref.watch(viewSizeProvider, [](const QSizeF &s) { return s.width(); }); },
    Lifetime::keepAlive);

const state::Provider<ViewMode> viewModeProvider(
    "viewModeProvider", [](Ref &ref) { return viewModeForWidth(ref.watch(viewWidthProvider)); }, Lifetime::keepAlive);

const state::Provider<bool> isMobileViewProvider(
    "isMobileViewProvider", [](Ref &ref) { return ref.watch(viewModeProvider) == ViewMode::mobile; }, Lifetime::keepAlive);

namespace notifiers {

bool Loading::build(Ref &ref)
{
    // The timer's callback holds this, so it must not outlive the notifier.
    ref.onDispose([this] { m_stopTimer.cancel(); });
    return false;
}

void Loading::start()
{
    m_stopTimer.cancel();
    m_stopTimer = TimerHandle();
    m_startedAt = scheduler().monotonicMs();
    setState(true);
}

void Loading::stop()
{
    // A stop with no start before it has no time to measure from.
    if (!m_startedAt) {
        setState(false);
        return;
    }
    const qint64 elapsed = scheduler().monotonicMs() - *m_startedAt;
    // With the minimum of 1000 ms, a stop after 300 ms arms a timer for 700 ms; one at 1000 ms or
    // later clears the flag at once.
    if (elapsed >= kMinimumShown.count()) {
        setState(false);
        return;
    }
    const qint64 startedAt = *m_startedAt;
    // A second stop re-arms the one timer: the earlier one would outlive the disposal, which
    // cancels only the handle kept here.
    m_stopTimer.cancel();
    m_stopTimer = scheduler().singleShot(Millis(kMinimumShown.count() - elapsed), [this, startedAt] {
        // The start time taken at the stop ties the callback to its run.
        if (m_startedAt == startedAt)
            setState(false);
    });
}

} // namespace notifiers
