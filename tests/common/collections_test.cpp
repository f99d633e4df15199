/*
 * Runs the small container helpers on literal inputs: a list that keeps its newest items, free
 * functions over vectors, sets and maps, an interval search, and a vector whose copies share one
 * buffer until a change. Each test builds its own objects, so none depends on another having run.
 * Within a test the steps do build on each other: the truncated list, the cache entries and the
 * shared copy carry their state from one expectation to the next.
 */
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "common/fixed_list.h"
#include "common/list_ext.h"
#include "common/shared_vector.h"

TEST(FixedList, KeepsTheNewestItems)
{
    FixedList<int> list(3);
    // Four adds into a limit of three push out the oldest item, 1, so index 0 then reads 2 and
    // index 3 is the first one out of range.
    for (int i = 1; i <= 4; ++i)
        list.add(i);
    EXPECT_EQ(list.list(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(list[0], 2);
    EXPECT_THROW((void)list[3], std::out_of_range);

    // A limit of 0 means no limit, not a list that holds nothing.
    FixedList<int> unbounded(0);
    for (int i = 0; i < 5000; ++i)
        unbounded.add(i);
    EXPECT_EQ(unbounded.size(), 5000u);

    // The limit applies to the initial items as well, and clear() drops the items but keeps the
    // limit.
    FixedList<int> cut(2, {1, 2, 3, 4, 5});
    EXPECT_EQ(cut.list(), (std::vector<int>{4, 5}));
    cut.clear();
    EXPECT_TRUE(cut.empty());
    EXPECT_EQ(cut.maxLength(), 2u);
}

TEST(FixedList, SnapshotsAndCopiesAreIndependent)
{
    FixedList<std::string> logs(2, {"a"});
    // Both are taken while the list holds just "a". The two adds below push "a" out of logs, so a
    // buffer still shared with either one would show.
    const auto snapshot = logs.list();
    const auto copy = logs.copyWith();
    logs.add("b");
    logs.add("c");
    EXPECT_EQ(snapshot, (std::vector<std::string>{"a"}));
    EXPECT_EQ(copy.list(), (std::vector<std::string>{"a"})) << "a published copy must not see later additions";
    EXPECT_EQ(copy.maxLength(), 2u);
    // A copy of a copy inherits the limit of 2 as well, so "x" is gone once "z" arrives.
    auto grown = copy.copyWith();
    grown.add("x");
    grown.add("y");
    grown.add("z");
    EXPECT_EQ(grown.list(), (std::vector<std::string>{"y", "z"}));
    EXPECT_EQ(copy.list(), (std::vector<std::string>{"a"}));
}

TEST(ListHelpers, BatchTruncateChunksFillSeparated)
{
    std::vector<int> many(250);
    // With no size given a batch holds 100 items, so 250 leaves a last batch of 50. Exactly 100
    // must give one batch with no empty one behind it.
    const auto batches = ListExt::batch(many);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].size(), 100u);
    EXPECT_EQ(batches[1].size(), 100u);
    EXPECT_EQ(batches[2].size(), 50u);
    EXPECT_TRUE(ListExt::batch(std::vector<int>{}).empty());
    EXPECT_EQ(ListExt::batch(std::vector<int>(100)).size(), 1u);

    std::vector<int> list{1, 2, 3, 4, 5};
    // Truncating to 0 leaves the list alone; truncating to 2 keeps the last two items, not the
    // first two.
    ListExt::truncate(list, 0);
    EXPECT_EQ(list.size(), 5u);
    ListExt::truncate(list, 2);
    EXPECT_EQ(list, (std::vector<int>{4, 5}));

    EXPECT_EQ(IterableExt::chunks(std::vector<int>{1, 2, 3, 4, 5}, 2),
              (std::vector<std::vector<int>>{{1, 2}, {3, 4}, {5}}));
    EXPECT_TRUE(IterableExt::chunks(std::vector<int>{}, 2).empty());

    // The filler gets the index of the slot it fills, so extending one item to three asks for 1
    // and 2. A list longer than the target keeps its first items, the opposite end from truncate.
    const std::function<std::string(std::size_t)> filler = [](std::size_t i) { return "x" + std::to_string(i); };
    EXPECT_EQ(IterableExt::fill(std::vector<std::string>{"a"}, 3, filler), (std::vector<std::string>{"a", "x1", "x2"}));
    EXPECT_EQ(IterableExt::fill(std::vector<std::string>{"a", "b", "c", "d"}, 2, filler),
              (std::vector<std::string>{"a", "b"}));

    EXPECT_EQ(IterableExt::separated(std::vector<int>{1, 2, 3}, 0), (std::vector<int>{1, 0, 2, 0, 3}));
    EXPECT_TRUE(IterableExt::separated(std::vector<int>{}, 0).empty());
}

TEST(ListHelpers, SetMapAndInterval)
{
    std::set<std::string> set{"a"};
    SetExt::addOrRemove(set, std::string("a"));
    SetExt::addOrRemove(set, std::string("b"));
    EXPECT_EQ(set, (std::set<std::string>{"b"}));

    int builds = 0;
    // An entry holding nullopt counts as missing and is built, while a kept value is returned
    // without running the builder. The counter shows it: "kept" leaves it at 0, "empty" makes it
    // 1, "new" makes it 2, and the second lookup of "new" returns the stored 2.
    std::map<std::string, std::optional<int>> cache{{"empty", std::nullopt}, {"kept", 5}};
    EXPECT_EQ(MapExt::updateCacheValue(cache, "kept", [&] { return ++builds; }), 5);
    EXPECT_EQ(MapExt::updateCacheValue(cache, "empty", [&] { return ++builds; }), 1);
    EXPECT_EQ(MapExt::updateCacheValue(cache, "new", [&] { return ++builds; }), 2);
    EXPECT_EQ(MapExt::updateCacheValue(cache, "new", [&] { return ++builds; }), 2);
    std::map<std::string, int> plain;
    EXPECT_EQ(MapExt::updateCacheValue(plain, "x", [] { return 9; }), 9);
    EXPECT_EQ(MapExt::updateCacheValue(plain, "x", [] { return 1; }), 9);

    // The result is the index of the last step that is not above x: 9.9 gives 0 and 10 gives 1.
    // Below the first step, or with no steps, it is -1; past the last step it stays at the last
    // index.
    const std::vector<double> steps{0, 10, 20};
    const std::pair<double, int> cases[] = {{-1, -1}, {0, 0}, {9.9, 0}, {10, 1}, {19.99, 1}, {20, 2}, {25, 2}};
    for (const auto &[x, index] : cases)
        EXPECT_EQ(DoubleListExt::findInterval(steps, x), index) << x;
    EXPECT_EQ(DoubleListExt::findInterval({}, 3), -1);
    const std::vector<double> wide{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(DoubleListExt::findInterval(wide, i + 0.5), i);
}

TEST(SharedVector, CopiesShareOneBufferUntilOneOfThemChanges)
{
    SharedVector<std::string> original{"a", "b", "c"};
    SharedVector<std::string> copy = original;
    EXPECT_TRUE(copy.sharesWith(original));

    // Reading a non-const copy, as loops over a record being built do, copies nothing.
    std::string joined;
    for (const auto &item : copy)
        joined += item;
    EXPECT_EQ(joined, "abc");
    EXPECT_EQ(copy[1], "b");
    EXPECT_EQ(copy.front(), "a");
    EXPECT_TRUE(copy.sharesWith(original));

    // A change is the changed holder's alone.
    copy.edit()[1] = "x";
    copy.push_back("d");
    EXPECT_FALSE(copy.sharesWith(original));
    EXPECT_EQ(original, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(copy, (std::vector<std::string>{"a", "x", "c", "d"}));

    // A holder of its own changes in place.
    const std::string *first = &copy[0];
    // The buffer has been copy's own since the first edit, so edit() has nothing to clone; the
    // unchanged element address proves it.
    copy.edit()[0] = "y";
    EXPECT_EQ(&copy[0], first);

    // Equal content is equal whether shared or not; an empty one holds nothing.
    SharedVector<std::string> same;
    same = std::vector<std::string>{"a", "b", "c"};
    EXPECT_EQ(same, original);
    EXPECT_FALSE(same.sharesWith(original));
    same.clear();
    EXPECT_TRUE(same.empty());
    EXPECT_EQ(same.size(), 0u);
    EXPECT_EQ(same.begin(), same.end());
    EXPECT_EQ(same, SharedVector<std::string>{});
}
