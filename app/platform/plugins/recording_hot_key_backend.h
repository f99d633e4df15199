/*
 * Each registration call is logged first, then passes a gate that may refuse or hold it, and only
 * then changes `registered`. A refused or held call therefore shows in `calls` while the
 * registrations stay as they were.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/app_error.h"
#include "held_calls.h"
#include "hot_key_backend.h"

// Keeps the registrations in memory; `press` runs the handler of a registered combination as the
// desktop would. Calls can be made to fail or to wait for the test.
class RecordingHotKeyBackend final : public HotKeyBackend, public HeldCalls
{
public:
    struct Entry
    {
        HotKeyRegistration key;
        std::function<void()> onKeyDown;
    };

    QCoro::Task<void> unregisterAll() override
    {
        calls.push_back("unregisterAll");
        auto step = gate(failUnregister);
        co_await std::move(step);
        // Runs after the wait, so it also drops whatever was registered while this call was held.
        registered.clear();
    }
    QCoro::Task<void> registerHotKey(HotKeyRegistration key, std::function<void()> onKeyDown) override
    {
        calls.push_back("register " + std::to_string(key.usage));
        const bool refuse = std::find(refusedUsages.begin(), refusedUsages.end(), key.usage) != refusedUsages.end();
        auto step = gate(refuse);
        co_await std::move(step);
        registered.push_back(Entry{std::move(key), std::move(onKeyDown)});
    }

    // False when nothing is registered for the combination.
    bool press(std::uint32_t usage, const std::vector<KeyboardModifier> &modifiers)
    {
        for (const auto &entry : registered) {
            // Sorted copies make the order of the modifiers irrelevant: the same two match either
            // way round. A repeated modifier still counts as a difference.
            auto sorted = [](std::vector<KeyboardModifier> m) {
                std::sort(m.begin(), m.end());
                return m;
            };
            if (entry.key.usage == usage && sorted(entry.key.modifiers) == sorted(modifiers)) {
                // A copy, because the handler may register or unregister keys and so change the
                // list being walked. Returning right after it keeps the loop off the changed list;
                // with duplicates the earliest entry runs.
                auto run = entry.onKeyDown;
                run();
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> calls;
    std::vector<Entry> registered;
    std::vector<std::uint32_t> refusedUsages;
    // Stays in force until cleared, as do the refused usages, so repeated calls keep failing.
    bool failUnregister = false;

private:
    QCoro::Task<void> gate(bool fail)
    {
        // Refusal comes before the wait, so a refused call is never held; the error reaches the
        // caller where it awaits the step.
        if (fail)
            throw AppError("hot key refused");
        auto held = waitIfHeld();
        co_await std::move(held);
    }
};
