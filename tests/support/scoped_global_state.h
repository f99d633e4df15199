#pragma once

#include "controller/global_state.h"

// A global state of the test's own, installed for the lifetime of the object (what the
// application services do for a run, for the leaves they do not hand it to); what was installed
// before is back at its end.
class ScopedGlobalState
{
public:
    ScopedGlobalState() : m_previous(setGlobalState(&state)) {}
    ~ScopedGlobalState() { setGlobalState(m_previous); }
    ScopedGlobalState(const ScopedGlobalState &) = delete;
    ScopedGlobalState &operator=(const ScopedGlobalState &) = delete;

    GlobalState state;

private:
    GlobalState *m_previous;
};
