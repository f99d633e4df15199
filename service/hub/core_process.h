#pragma once

#include <functional>
#include <memory>
#include <string>

// What the helper needs of the operating system to run a core; one implementation per platform.
namespace hub {

// An executable opened for a start. The content that is digested is the content that runs: on
// Linux a sealed in-memory copy, on Windows the file held open without write or delete sharing.
class CoreExecutable
{
public:
    virtual ~CoreExecutable() = default;
    // SHA-256 of the content as 64 lower-case hex characters; empty when a read fails.
    virtual std::string sha256Hex() = 0;
};

// A started core. The destructor only releases handles; it never stops the process. The core also
// ends when the helper's process ends, however that happens.
class CoreChild
{
public:
    virtual ~CoreChild() = default;
    // Ends the process with exit code 1 (on this machine: kills it) and waits without a limit
    // until it has ended. Failures are ignored.
    virtual void terminateAndWait() = 0;
    virtual long processId() const = 0;
};

struct CoreLaunch
{
    std::unique_ptr<CoreChild> child; // null when creation failed
    std::string error;                // the system's message, " (os error N)"
};

enum class OpenRefusal
{
    none,
    unreadable,     // missing, not openable, or a read failed
    notRegularFile, // a device, pipe, socket or folder
    outsideFolder,  // not directly inside the allowed folder (links resolved)
};

struct OpenedCore
{
    std::unique_ptr<CoreExecutable> file; // set only when refusal is none
    OpenRefusal refusal = OpenRefusal::unreadable;
};

// The helper's own folder, without a trailing separator.
std::string helperFolder();

// The folder in its canonical form (links resolved, no trailing separator); empty when it does
// not exist.
std::string canonicalFolder(const std::string &folder);

// Opens the file at `path` for a start without side effects on anything but a regular file: it
// must be a regular file whose real location is directly inside `folder` (canonical).
OpenedCore openCoreExecutable(const std::string &path, const std::string &folder);

// Starts the file with exactly one argument; the environment, working folder, standard input and
// standard output are the helper's own, standard error goes into a pipe drained by a new detached
// thread that hands each line to `onLine`.
CoreLaunch launchCore(CoreExecutable &file, const std::string &arg, std::function<void(std::string)> onLine);

} // namespace hub
