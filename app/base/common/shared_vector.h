#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// A vector whose copies share one immutable buffer until one of them is changed. The members of
// the core's groups pass through the state, its derived values and the screens' snapshots: with
// tens of thousands of proxies, each of those holding a copy of its own cost the window hundreds of
// megabytes. Reading never copies (iteration is const even on a non-const object, so a loop over a
// mutable record cannot copy by accident); a change goes through edit() or the few changing
// calls, which copy the buffer first when another holder shares it. The buffer is freed when its
// last holder lets go.
template<typename T>
class SharedVector
{
public:
    using value_type = T;
    using size_type = std::size_t;
    using const_reference = const T &;
    using reference = const T &;
    using const_iterator = typename std::vector<T>::const_iterator;
    using iterator = const_iterator;

    SharedVector() = default;
    SharedVector(std::vector<T> items) { assign(std::move(items)); }
    SharedVector(std::initializer_list<T> items) : SharedVector(std::vector<T>(items)) {}

    const std::vector<T> &vector() const { return m_items ? *m_items : emptyVector(); }
    operator const std::vector<T> &() const { return vector(); }

    const_iterator begin() const { return vector().begin(); }
    const_iterator end() const { return vector().end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    size_type size() const { return m_items ? m_items->size() : 0; }
    bool empty() const { return size() == 0; }
    const T &operator[](size_type index) const { return (*m_items)[index]; }
    const T &at(size_type index) const { return vector().at(index); }
    const T &front() const { return m_items->front(); }
    const T &back() const { return m_items->back(); }

    // The buffer to change, this holder's own from then on.
    std::vector<T> &edit()
    {
        if (!m_items) {
            m_items = std::make_shared<std::vector<T>>();
        } else if (m_items.use_count() > 1) {
            m_items = std::make_shared<std::vector<T>>(*m_items);
        } else {
            // The last other holder may have let go on another thread just now: its reads come
            // before the writes that follow.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *m_items;
    }
    void assign(std::vector<T> items)
    {
        m_items = items.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(items));
    }
    void push_back(T item) { edit().push_back(std::move(item)); }
    template<typename... Args>
    T &emplace_back(Args &&...args)
    {
        return edit().emplace_back(std::forward<Args>(args)...);
    }
    void reserve(size_type count) { edit().reserve(count); }
    void clear() { m_items.reset(); }

    // Whether both hold the same buffer (equal without comparing a member).
    bool sharesWith(const SharedVector &other) const { return m_items == other.m_items; }

    bool operator==(const SharedVector &other) const { return sharesWith(other) || vector() == other.vector(); }
    bool operator==(const std::vector<T> &other) const { return vector() == other; }

private:
    static const std::vector<T> &emptyVector()
    {
        static const std::vector<T> none;
        return none;
    }

    std::shared_ptr<std::vector<T>> m_items;
};
