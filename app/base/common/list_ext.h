#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ListExt {

// Consecutive sub-lists of 100 items, the last one shorter (the latency test's batches).
template<typename T>
std::vector<std::vector<T>> batch(const std::vector<T> &list)
{
    static constexpr std::size_t kBatchSize = 100;
    std::vector<std::vector<T>> result;
    for (std::size_t start = 0; start < list.size(); start += kBatchSize)
        result.emplace_back(list.begin() + std::ptrdiff_t(start),
                            list.begin() + std::ptrdiff_t(std::min(start + kBatchSize, list.size())));
    return result;
}

// Drops items from the front until at most maxLength remain; 0 leaves the list alone.
template<typename T>
void truncate(std::vector<T> &list, std::size_t maxLength)
{
    if (maxLength == 0 || list.size() <= maxLength)
        return;
    list.erase(list.begin(), list.begin() + std::ptrdiff_t(list.size() - maxLength));
}

} // namespace ListExt

namespace IterableExt {

// Lists of n consecutive items, the last one shorter. n must be positive.
template<typename T>
std::vector<std::vector<T>> chunks(const std::vector<T> &items, std::size_t n)
{
    std::vector<std::vector<T>> result;
    for (std::size_t start = 0; n > 0 && start < items.size(); start += n)
        result.emplace_back(items.begin() + std::ptrdiff_t(start),
                            items.begin() + std::ptrdiff_t(std::min(start + n, items.size())));
    return result;
}

// Exactly count items: the sequence's first ones, then filler(i) for each missing position i.
template<typename T>
std::vector<T> fill(const std::vector<T> &items, std::size_t count, const std::function<T(std::size_t)> &filler)
{
    std::vector<T> result(items.begin(), items.begin() + std::ptrdiff_t(std::min(count, items.size())));
    for (std::size_t i = result.size(); i < count; ++i)
        result.push_back(filler(i));
    return result;
}

// item, separator, item, ..., item.
template<typename T>
std::vector<T> separated(const std::vector<T> &items, const T &separator)
{
    std::vector<T> result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            result.push_back(separator);
        result.push_back(items[i]);
    }
    return result;
}

} // namespace IterableExt

namespace SetExt {
// Removes the value when present, else adds it.
template<typename T>
void addOrRemove(std::set<T> &set, const T &value)
{
    if (!set.erase(value))
        set.insert(value);
}
} // namespace SetExt

namespace MapExt {
namespace detail {
template<typename T>
inline constexpr bool isOptional = false;
template<typename T>
inline constexpr bool isOptional<std::optional<T>> = true;
} // namespace detail

// The stored value; builds and stores it first when the key is absent or holds none.
template<typename Map, typename Builder>
auto &updateCacheValue(Map &map, const typename Map::key_type &key, Builder builder)
{
    if constexpr (detail::isOptional<typename Map::mapped_type>) {
        auto &slot = map[key];
        if (!slot.has_value())
            slot = builder();
        return *slot;
    } else {
        auto it = map.find(key);
        if (it == map.end())
            it = map.emplace(key, builder()).first;
        return it->second;
    }
}
} // namespace MapExt

namespace DoubleListExt {
// Index i with list[i] <= x < list[i + 1]; the last index for x >= the last value; -1 below the
// first value or for an empty list. The list must be ascending.
inline int findInterval(const std::vector<double> &list, double x)
{
    if (list.empty() || x < list.front())
        return -1;
    const int last = int(list.size()) - 1;
    if (x >= list.back())
        return last;
    int lo = 0;
    int hi = last;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (mid == last)
            return mid;
        if (list[std::size_t(mid)] <= x && x < list[std::size_t(mid) + 1])
            return mid;
        if (x >= list[std::size_t(mid)])
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}
} // namespace DoubleListExt
