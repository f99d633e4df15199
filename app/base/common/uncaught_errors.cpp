/*
 * Hands an error nobody caught to one replaceable writer, or to the start-up crash log while that
 * writer is empty. An exception is first turned into text and then takes the same path.
 */
#include "uncaught_errors.h"

#include <mutex>

#include "app_error.h"
#include "startup_crash_log.h"

namespace UncaughtErrors {

namespace {
std::mutex g_writerMutex;
Writer g_writer;
} // namespace

void setWriter(Writer writer)
{
    std::lock_guard lock(g_writerMutex);
    g_writer = std::move(writer);
}

void write(const std::string &error, const std::string &stack)
{
    // Copied under the lock and called outside it, so a writer may itself call write or setWriter
    // without deadlock.
    Writer writer;
    {
        std::lock_guard lock(g_writerMutex);
        writer = g_writer;
    }
    if (writer)
        writer(error, stack);
    else
        StartupCrashLog::write(error, stack);
}

void report(std::exception_ptr error, const std::string &stack)
{
    write(describeException(error), stack);
}

} // namespace UncaughtErrors
