/*
 * Checks that ids are unique, ordered and laid out as time, worker and sequence bits. Most tests
 * pass the generator a clock lambda over a local variable, so they decide when a millisecond
 * passes; the others let it read the scheduler's wall clock. The cases then cover a full sequence,
 * a clock that goes back, two workers in the same millisecond and a change of the installed clock.
 */
#include <cstdint>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "common/app_error.h"
#include "common/scheduler.h"
#include "common/snowflake.h"

namespace {
// Ids store milliseconds counted from this instant, so each test time is written as an offset from
// it.
constexpr std::int64_t kEpoch = 1704067200000;
}

TEST(Snowflake, LayoutIsTimeWorkerAndSequence)
{
    std::int64_t now = kEpoch + 12345;
    Snowflake generator(Snowflake::kMainWorkerId, [&] { return now; });
    const auto first = generator.id();
    // The time sits above bit 22, the worker in the 10 bits from bit 12 and the sequence in the
    // low 12. 0x1000 is thus worker 1 with sequence 0.
    EXPECT_EQ(first, (std::int64_t(12345) << 22) | 0x1000);
    const auto second = generator.id();
    EXPECT_EQ(second, first + 1) << "same millisecond: only the sequence moves";
    now += 3;
    const auto third = generator.id();
    EXPECT_EQ(third, (std::int64_t(12348) << 22) | 0x1000) << "a new millisecond restarts the sequence";
}

TEST(Snowflake, ReadsTheSchedulerClockByDefault)
{
    ScopedVirtualScheduler clock;
    clock->setWallClock(QDateTime::fromMSecsSinceEpoch(kEpoch + 1000, Qt::UTC));
    Snowflake generator;
    EXPECT_EQ(generator.id(), (std::int64_t(1000) << 22) | 0x1000);
}

TEST(Snowflake, ClockGoingBackRaisesAndLeavesStateAlone)
{
    std::int64_t now = kEpoch + 100;
    Snowflake generator(Snowflake::kMainWorkerId, [&] { return now; });
    const auto before = generator.id();
    now -= 5;
    try {
        generator.id();
        FAIL() << "expected the clock error";
    } catch (const AppError &e) {
        EXPECT_STREQ(e.what(), "Clock moved backwards. Refusing to generate id for 5 milliseconds");
    }
    // Back at offset 100, the time of the first id, so the next id differs from it only by its
    // sequence number.
    now += 5;
    EXPECT_EQ(generator.id(), before + 1) << "the refused call consumed no sequence number";
}

TEST(Snowflake, SpinsToTheNextMillisecondAfter4096Ids)
{
    std::int64_t now = kEpoch + 7;
    int readsAfterFull = 0;
    bool full = false;
    Snowflake generator(Snowflake::kMainWorkerId, [&] {
        // Reads are counted only once the sequence is full. The third one moves the clock from 7
        // to 8; with a clock that stood still the generator would wait forever.
        if (full && ++readsAfterFull == 3)
            ++now; // the clock moves on while the generator spins
        return now;
    });
    std::int64_t last = 0;
    for (int i = 0; i < 4096; ++i)
        last = generator.id();
    // 4096 ids use the sequence numbers 0 to 4095, all that 12 bits can hold.
    EXPECT_EQ(last & 0xFFF, 4095);
    full = true;
    const auto next = generator.id();
    EXPECT_EQ(next, (std::int64_t(8) << 22) | 0x1000);
    EXPECT_GT(next, last);
}

TEST(Snowflake, MigrationGeneratorNeverCollidesWithTheMainOne)
{
    // Both generators see the same frozen millisecond, so only the worker bits can keep their ids
    // apart. 100 ids each stay far below 4096, so neither has to wait for the clock.
    const std::int64_t now = kEpoch + 42;
    Snowflake main(Snowflake::kMainWorkerId, [&] { return now; });
    Snowflake migration(Snowflake::kMigrationWorkerId, [&] { return now; });
    std::set<std::int64_t> ids;
    for (int i = 0; i < 100; ++i) {
        ids.insert(main.id());
        ids.insert(migration.id());
    }
    EXPECT_EQ(ids.size(), 200u);
    EXPECT_NE(Snowflake::kMainWorkerId, Snowflake::kMigrationWorkerId);
    EXPECT_EQ((migration.id() >> 12) & 0x3FF, Snowflake::kMigrationWorkerId);
}

// Each virtual-time world in a test process starts its own clock, usually behind the one before.
TEST(Snowflake, IdsKeepGrowingWhenAnotherClockIsInstalled)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(kEpoch + 600'000, Qt::UTC);
    auto first = std::make_unique<ScopedVirtualScheduler>();
    (*first)->setWallClock(start);
    Snowflake generator;
    (*first)->advance(Millis(300'000));
    const auto lastOfFirst = generator.id();
    // The first clock is removed before the second is installed. It ended 300 s after start, so
    // the second, set to start, is that far behind.
    first.reset();

    ScopedVirtualScheduler second;
    second->setWallClock(start);
    const auto firstOfSecond = generator.id();
    EXPECT_GT(firstOfSecond, lastOfFirst) << "a clock behind the last one does not make ids go back";
    second->advance(Millis(7));
    const auto later = generator.id();
    // Compares time parts only, as a difference, since ids made after the switch need not carry
    // the second clock's own time.
    EXPECT_EQ((later >> 22) - (firstOfSecond >> 22), 7) << "ids follow the new clock from there";

    // Within one clock, going back is still refused.
    second->setWallClock(start.addMSecs(-5));
    // The same clock went from start + 7 ms to start - 5 ms, a step back of 12 ms with no new
    // clock to excuse it.
    EXPECT_THROW(generator.id(), AppError);
}
