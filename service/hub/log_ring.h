#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <string>

namespace hub {

// The last lines the core wrote to its error output, oldest first. Fixed room, so appending never
// allocates a new slot table.
class LogRing
{
public:
    static constexpr std::size_t kCapacity = 100;

    // Stores the text with one line feed appended; the oldest entry goes when the ring is full.
    void append(std::string text);
    // The entries oldest first, joined with one line feed between entries.
    std::string joined() const;

private:
    mutable std::mutex mutex_;
    std::array<std::string, kCapacity> entries_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

// The process-wide ring behind the "logs" route.
LogRing &log_ring();
void log_message(std::string text);

} // namespace hub
