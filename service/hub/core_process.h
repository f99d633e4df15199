#pragma once

#include <functional>
#include <memory>
#include <string>

// What the helper needs of the operating system to run a core; one implementation per platform.
namespace hub {

// An executable opened for digesting. Others can neither write nor delete it while this is open
// (where the system allows denying that), and a core is started from exactly this file.
class CoreExecutable
{
public:
    virtual ~CoreExecutable() = default;
    // SHA-256 of the content as 64 lower-case hex characters; empty when a read fails.
    virtual std::string sha256Hex() = 0;
};

// A started core. The destructor only releases handles; it never stops the process.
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

// Null when the file cannot be opened.
std::unique_ptr<CoreExecutable> openCoreExecutable(const std::string &path);

// Starts the file with exactly one argument; the environment, working folder, standard input and
// standard output are the helper's own, standard error goes into a pipe drained by a new detached
// thread that hands each line to `onLine`.
CoreLaunch launchCore(CoreExecutable &file, const std::string &arg, std::function<void(std::string)> onLine);

} // namespace hub
