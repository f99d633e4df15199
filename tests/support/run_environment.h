#pragma once

#include "common/debouncer.h"
#include "temp_app_path.h"

// What the application services install for a run, for the programs that test or measure the
// parts below them: file locations in a temporary folder (never the user's own) and a debouncer.
// What was installed before is back at its end. Make it before anything writes a file and keep it
// until the writes still pending have ended.
class ScopedRunEnvironment
{
public:
    ScopedRunEnvironment() { m_previousDebouncer = setDebouncer(&m_debouncer); }
    ~ScopedRunEnvironment() { setDebouncer(m_previousDebouncer); }
    ScopedRunEnvironment(const ScopedRunEnvironment &) = delete;
    ScopedRunEnvironment &operator=(const ScopedRunEnvironment &) = delete;

private:
    ScopedTempAppPath m_paths;
    Debouncer m_debouncer;
    Debouncer *m_previousDebouncer = nullptr;
};
