#include "core_slot.h"

#include "core_process.h"
#include "expected_core_digest.h"
#include "log_ring.h"
#include "start_rules.h"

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

std::mutex &folderMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string &folderSetting()
{
    static std::string folder;
    return folder;
}

} // namespace

void setAllowedCoreFolder(const std::string &folder)
{
    std::lock_guard lock(folderMutex());
    folderSetting() = folder;
}

std::string allowedCoreFolder()
{
    std::lock_guard lock(folderMutex());
    return folderSetting().empty() ? helperFolder() : folderSetting();
}

std::string start_core(const StartParams &params)
{
    // The argument is checked before any file is touched.
    if (!isPortArgument(params.arg))
        return badArgumentText();

    const std::string configured = allowedCoreFolder();
    const std::string folder = canonicalFolder(configured);
    // A folder that does not exist holds no core.
    OpenedCore opened = folder.empty() ? OpenedCore{nullptr, OpenRefusal::outsideFolder} : openCoreExecutable(params.path, folder);
    switch (opened.refusal) {
    case OpenRefusal::none:
        break;
    case OpenRefusal::notRegularFile:
        return notRegularFileText();
    case OpenRefusal::outsideFolder:
        return outsideFolderText(configured);
    case OpenRefusal::unreadable:
        return digestMismatchText(expected_core_digest());
    }

    const std::string computed = opened.file->sha256Hex();
    const std::string_view expected = expected_core_digest();
    if (computed.size() != 64 || expected.size() != 64 || computed != expected)
        return digestMismatchText(expected);

    // Lock order: core slot, then log ring (the failure path logs while holding the slot).
    // The slot stays locked from stopping the old core to storing the new one, so overlapping
    // starts can never leave a core running outside the slot.
    CoreSlot &slot = core_process();
    std::lock_guard lock(slot.mutex);
    if (slot.child) {
        slot.child->terminateAndWait();
        slot.child.reset();
    }
    CoreLaunch launch = launchCore(*opened.file, params.arg, [](std::string line) { log_message(std::move(line)); });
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
