/*
 * Packs a clock reading, a worker number and a counter into ids that keep growing. id() takes its
 * time from now(), which reads the given clock or else the scheduler. The two share
 * m_lastTimestamp: id() sets it with each id, and now() derives the shift for a new scheduler from
 * it.
 */
#include "snowflake.h"

#include <algorithm>
#include <string>

#include "app_error.h"
#include "scheduler.h"
#include "scheduler_generation.h"

// Only the low ten bits of the worker id are kept, so 1024 becomes 0.
Snowflake::Snowflake(int workerId, Clock clock)
    : m_workerId(workerId & 0x3FF), m_clock(std::move(clock)), m_schedulerGeneration(schedulerGeneration())
{
}

std::int64_t Snowflake::now()
{
    if (m_clock)
        return m_clock();
    const std::int64_t reading = scheduler().nowMs();
    const std::uint64_t generation = schedulerGeneration();
    if (generation != m_schedulerGeneration) {
        // A new clock: it continues where the last id left off when it reads earlier.
        m_schedulerGeneration = generation;
        // With a last id at 5000 and a new clock reading 2000 the shift is 3001, so the next id
        // falls on 5001.
        m_schedulerShift = m_lastTimestamp < 0 ? 0 : std::max<std::int64_t>(0, m_lastTimestamp + 1 - reading);
    }
    return reading + m_schedulerShift;
}

std::int64_t Snowflake::id()
{
    std::int64_t now = this->now();
    if (now < m_lastTimestamp) {
        throw AppError("Clock moved backwards. Refusing to generate id for "
                       + std::to_string(m_lastTimestamp - now) + " milliseconds");
    }
    if (now == m_lastTimestamp) {
        m_sequence = (m_sequence + 1) & 0xFFF;
        if (m_sequence == 0) {
            // 4096 ids in one millisecond: spin until the next one rather than sleep.
            while (now <= m_lastTimestamp)
                now = this->now();
        }
    } else {
        m_sequence = 0;
    }
    m_lastTimestamp = now;
    return ((now - kEpochMs) << 22) | (std::int64_t(m_workerId) << 12) | m_sequence;
}

Snowflake &snowflake()
{
    static Snowflake instance(Snowflake::kMainWorkerId);
    return instance;
}
