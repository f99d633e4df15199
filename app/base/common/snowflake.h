#pragma once

#include <cstdint>
#include <functional>

// Hands out 64-bit ids that grow with time: 42 bits of milliseconds since 2024-01-01T00:00:00Z,
// 10 bits of worker id and a 12-bit sequence within the millisecond. One generator per thread
// that creates entities; each must carry its own worker id, or two generators working in the
// same millisecond would hand out the same ids.
class Snowflake
{
public:
    static constexpr std::int64_t kEpochMs = 1704067200000;
    static constexpr int kMainWorkerId = 1;
    // The background settings migration creates profiles, scripts and rules at the same time as
    // the main thread may.
    static constexpr int kMigrationWorkerId = 2;

    // Milliseconds since the Unix epoch.
    using Clock = std::function<std::int64_t()>;

    // Without a clock the generator reads the application's scheduler. When another scheduler is
    // installed (each virtual-time world in the tests starts its own clock, often behind the
    // last one), its readings are shifted so that ids keep growing across clocks; within one
    // clock, going back is refused as usual.
    explicit Snowflake(int workerId = kMainWorkerId, Clock clock = {});

    // A new id; throws AppError when the clock went back since the last id.
    std::int64_t id();

    int workerId() const { return m_workerId; }

private:
    std::int64_t now();

    int m_workerId;
    Clock m_clock;
    std::uint64_t m_schedulerGeneration;
    std::int64_t m_schedulerShift = 0;
    std::int64_t m_lastTimestamp = -1;
    int m_sequence = 0;
};

// The generator of the user-interface thread.
Snowflake &snowflake();
