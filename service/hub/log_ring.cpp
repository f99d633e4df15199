/*
 * Keeps the newest log texts in a fixed ring under one mutex, so that appending and joining may
 * happen on different threads.
 */
#include "log_ring.h"

namespace hub {

void LogRing::append(std::string text)
{
    text.push_back('\n');
    std::lock_guard lock(mutex_);
    if (count_ == kCapacity) {
        // When the ring is full, first_ is the oldest slot: it is overwritten and first_ moves on,
        // wrapping from 99 to 0.
        entries_[first_] = std::move(text);
        first_ = (first_ + 1) % kCapacity;
    } else {
        entries_[(first_ + count_) % kCapacity] = std::move(text);
        ++count_;
    }
}

std::string LogRing::joined() const
{
    std::lock_guard lock(mutex_);
    std::string out;
    for (std::size_t i = 0; i < count_; ++i) {
        if (i > 0)
            out.push_back('\n');
        out += entries_[(first_ + i) % kCapacity];
    }
    return out;
}

LogRing &log_ring()
{
    static LogRing ring;
    return ring;
}

void log_message(std::string text)
{
    log_ring().append(std::move(text));
}

} // namespace hub
