#pragma once

#include <deque>
#include <list>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

template<typename T>
class FixedList;

namespace state {

// When a notifier's new state counts as "the same" as the old one, so nothing is published.
// Values and records compare by value. Collections held as a notifier's state compare by identity:
// every assignment of a collection is a new object and is published (state is only reachable as a
// const reference, so only the notifier's own operations can edit a collection in place, through
// editState, which publishes every real edit). A notifier can override updateShouldNotify for its
// own rule.
template<typename T>
struct StateEq
{
    static bool equal(const T &a, const T &b) { return a == b; }
};

template<typename T>
struct IdentityEq
{
    static bool equal(const T &, const T &) { return false; }
};

template<typename T, typename A>
struct StateEq<std::vector<T, A>> : IdentityEq<std::vector<T, A>>
{};
template<typename T, typename A>
struct StateEq<std::deque<T, A>> : IdentityEq<std::deque<T, A>>
{};
template<typename T, typename A>
struct StateEq<std::list<T, A>> : IdentityEq<std::list<T, A>>
{};
template<typename... P>
struct StateEq<std::set<P...>> : IdentityEq<std::set<P...>>
{};
template<typename... P>
struct StateEq<std::map<P...>> : IdentityEq<std::map<P...>>
{};
template<typename... P>
struct StateEq<std::unordered_set<P...>> : IdentityEq<std::unordered_set<P...>>
{};
template<typename... P>
struct StateEq<std::unordered_map<P...>> : IdentityEq<std::unordered_map<P...>>
{};
template<typename T>
struct StateEq<FixedList<T>> : IdentityEq<FixedList<T>>
{};

} // namespace state
