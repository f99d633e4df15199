/*
 * Adapts the global state service to the interface the controller works with. The overrides go to
 * the one GlobalState given at construction; the pending-start flag and the last setup state are
 * read and written in the service itself, so a change made on either side is seen by the other.
 */
#pragma once

#include "controller/controller_global.h"
#include "controller/global_state.h"

// The controller's view of the global state service.
class GlobalStateAdapter : public ControllerGlobal
{
public:
    // Kept by reference: the state must outlive the adapter.
    explicit GlobalStateAdapter(GlobalState &state) : m_state(state) {}

    bool isMounted() const override;
    void showNotifier(const std::string &text) override;
    QCoro::Task<std::optional<bool>> showMessage(std::string title, std::string message) override;
    QCoro::Task<void> handleStart(std::vector<UpdateTask> tasks) override;
    QCoro::Task<void> handleStop() override;
    QCoro::Task<void> handleCrashStop() override;
    std::optional<std::int64_t> startTime() const override;
    bool initialStartPending() const override { return m_state.initialStartPending; }
    void setInitialStartPending(bool pending) override { m_state.initialStartPending = pending; }
    std::optional<SetupState> lastSetupState() const override { return m_state.lastSetupState; }
    void setLastSetupState(SetupState state) override { m_state.lastSetupState = std::move(state); }
    QCoro::Task<Json> handleEvaluate(std::string script, Json config) override;
    void popToRoot() override { m_state.popToRoot(); }

private:
    GlobalState &m_state;
};
