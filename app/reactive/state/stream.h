#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace state {

// A source of values over time (a watched database query, for one). listen() returns the function
// that stops listening.
template<typename T>
class Stream
{
public:
    using DataFn = std::function<void(const T &)>;
    using ErrorFn = std::function<void(std::exception_ptr)>;
    virtual ~Stream() = default;
    virtual std::function<void()> listen(DataFn onData, ErrorFn onError) = 0;
};

// A stream fed by hand: every listener gets each value added after it started listening.
template<typename T>
class StreamController final : public Stream<T>, public std::enable_shared_from_this<StreamController<T>>
{
public:
    using typename Stream<T>::DataFn;
    using typename Stream<T>::ErrorFn;

    std::function<void()> listen(DataFn onData, ErrorFn onError) override
    {
        auto entry = std::make_shared<Entry>(Entry{std::move(onData), std::move(onError), true});
        m_entries.push_back(entry);
        std::weak_ptr<Entry> weak = entry;
        return [weak] {
            if (auto e = weak.lock())
                e->active = false;
        };
    }

    void add(const T &value)
    {
        for (auto &entry : snapshot())
            if (entry->active)
                entry->onData(value);
    }
    void addError(std::exception_ptr error)
    {
        for (auto &entry : snapshot())
            if (entry->active && entry->onError)
                entry->onError(error);
    }
    std::size_t listenerCount()
    {
        prune();
        return m_entries.size();
    }

private:
    struct Entry
    {
        DataFn onData;
        ErrorFn onError;
        bool active;
    };
    void prune()
    {
        std::erase_if(m_entries, [](const auto &e) { return !e->active; });
    }
    std::vector<std::shared_ptr<Entry>> snapshot()
    {
        prune();
        return m_entries;
    }
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace state
