#include "core_slot.h"

#include "core_process.h"
#include "expected_core_digest.h"
#include "log_ring.h"

#include <memory>
#include <mutex>

namespace hub {

namespace {

struct CoreSlot
{
    std::mutex mutex;
    std::unique_ptr<CoreChild> child;
};

CoreSlot &core_process()
{
    static CoreSlot slot;
    return slot;
}

std::string mismatchText(const std::string &computed)
{
    return "The SHA256 hash of the program requesting execution is: " + computed
        + ". The helper program only allows execution of applications with the SHA256 hash: "
        + std::string(expected_core_digest()) + ".";
}

} // namespace

std::string start_core(const StartParams &params)
{
    // The file stays open (and, where the system allows, locked against writes and deletes) from
    // the digest until the process exists, and the process is started from this very file.
    std::unique_ptr<CoreExecutable> file = openCoreExecutable(params.path);
    const std::string computed = file ? file->sha256Hex() : std::string();
    const std::string_view expected = expected_core_digest();
    if (computed.size() != 64 || expected.size() != 64 || computed != expected)
        return mismatchText(computed);

    // Lock order: core slot, then log ring (the failure path logs while holding the slot).
    // The slot stays locked from stopping the old core to storing the new one, so overlapping
    // starts can never leave a core running outside the slot.
    CoreSlot &slot = core_process();
    std::lock_guard lock(slot.mutex);
    if (slot.child) {
        slot.child->terminateAndWait();
        slot.child.reset();
    }
    CoreLaunch launch = launchCore(*file, params.arg, [](std::string line) { log_message(std::move(line)); });
    if (!launch.child) {
        log_message(launch.error);
        return launch.error;
    }
    slot.child = std::move(launch.child);
    return {};
}

std::string stop_core()
{
    CoreSlot &slot = core_process();
    std::lock_guard lock(slot.mutex);
    if (slot.child) {
        slot.child->terminateAndWait();
        slot.child.reset();
    }
    return {};
}

} // namespace hub
