#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// A list that keeps only its newest maxLength items (0 = unbounded), oldest first. Used for core
// logs, connection records and traffic samples, which would otherwise grow without limit.
template<typename T>
class FixedList
{
public:
    explicit FixedList(std::size_t maxLength, std::vector<T> list = {})
        : m_maxLength(maxLength), m_items(std::move(list))
    {
        trim();
    }

    void add(T item)
    {
        m_items.push_back(std::move(item));
        trim();
    }

    void clear() { m_items.clear(); }

    const T &operator[](std::size_t index) const { return m_items.at(index); }

    // A snapshot: later additions do not change it.
    std::vector<T> list() const { return m_items; }

    // An independent copy with the same bound. Providers publish copies, so a copy must never
    // share storage with the list it came from, or an old snapshot would change under its readers.
    FixedList copyWith() const { return FixedList(m_maxLength, m_items); }

    std::size_t maxLength() const { return m_maxLength; }
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }

    bool operator==(const FixedList &) const = default;

private:
    void trim()
    {
        if (m_maxLength > 0 && m_items.size() > m_maxLength)
            m_items.erase(m_items.begin(), m_items.begin() + std::ptrdiff_t(m_items.size() - m_maxLength));
    }

    std::size_t m_maxLength;
    std::vector<T> m_items;
};
