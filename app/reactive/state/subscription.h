#pragma once

#include <memory>

namespace state {

class ElementBase;

// One listener registered on a provider element. It stays registered until closed; the element
// forgets it (and a later close does nothing) when the element or the container goes away.
struct ListenerBase
{
    virtual ~ListenerBase() = default;
    ElementBase *element = nullptr;
    bool active() const { return element != nullptr; }
};

// Owns one listener: closing it, destroying it or assigning over it removes the listener.
class [[nodiscard]] Subscription
{
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<ListenerBase> listener) : m_listener(std::move(listener)) {}
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    Subscription(Subscription &&o) noexcept : m_listener(std::move(o.m_listener)) {}
    Subscription &operator=(Subscription &&o) noexcept
    {
        if (this != &o) {
            close();
            m_listener = std::move(o.m_listener);
        }
        return *this;
    }
    ~Subscription() { close(); }

    bool isActive() const { return m_listener && m_listener->active(); }
    void close();

private:
    std::shared_ptr<ListenerBase> m_listener;
};

} // namespace state
