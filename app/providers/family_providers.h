#pragma once

#include <optional>
#include <set>
#include <string>

#include "common/scheduler.h"
#include "enum/enums.h"
#include "state/state.h"

// State kept once per tag or key: busy flags, search texts, selections, "updating" flags; and the
// layout class computed from the content size.
namespace notifiers {

// The busy flag of one kind of long operation. Once started it stays on for at least kMinimumShown,
// however quickly the operation ends, and an early stop of one run never ends the display of the next.
class Loading final : public state::FamilyNotifier<bool, LoadingTag>
{
public:
    static constexpr Millis kMinimumShown{1000};
    void start();
    void stop();

protected:
    bool build(state::Ref &ref) override;

private:
    std::optional<qint64> m_startedAt; // monotonic ms
    TimerHandle m_stopTimer;
};

class Query final : public state::FamilyNotifier<std::string, QueryTag>
{
protected:
    std::string build(state::Ref &) override { return {}; }
};

// A page's multi-selection; items are the page's item keys as texts (rule ids in decimal, list
// entries as they are).
class SelectedItems final : public state::FamilyNotifier<std::set<std::string>, std::string>
{
protected:
    std::set<std::string> build(state::Ref &) override { return {}; }
};

class SelectedItem final : public state::FamilyNotifier<std::optional<std::string>, std::string>
{
protected:
    std::optional<std::string> build(state::Ref &) override { return std::nullopt; }
};

class IsUpdating final : public state::FamilyNotifier<bool, std::string>
{
protected:
    bool build(state::Ref &) override { return false; }
};

} // namespace notifiers

extern const state::NotifierFamily<notifiers::Loading> loadingProvider;
extern const state::NotifierFamily<notifiers::Query> queryProvider;
extern const state::NotifierFamily<notifiers::SelectedItems> selectedItemsProvider;
extern const state::NotifierFamily<notifiers::SelectedItem> selectedItemProvider;
extern const state::NotifierFamily<notifiers::IsUpdating> isUpdatingProvider;

// Width of the content area, its layout class (mobile up to 600, laptop up to 840, desktop above;
// a width that is not a number counts as desktop), and whether that class is mobile.
extern const state::Provider<double> viewWidthProvider;
extern const state::Provider<ViewMode> viewModeProvider;
extern const state::Provider<bool> isMobileViewProvider;
