#pragma once

#include <exception>
#include <functional>
#include <string>

// Where an error nobody caught ends: one entry of the start-up crash log. Any folder that runs
// detached work reports its failures here; the shell's error hooks (the toolkit's message handler,
// std::terminate, the guarded zone) write through the same writer.
namespace UncaughtErrors {

using Writer = std::function<void(const std::string &error, const std::string &stack)>;

// Replaces the crash-log writer (tests); an empty writer restores the real log.
void setWriter(Writer writer);

// One crash-log entry, through the writer when one is set.
void write(const std::string &error, const std::string &stack = {});
// One crash-log entry for an error nobody caught.
void report(std::exception_ptr error, const std::string &stack = {});

} // namespace UncaughtErrors
