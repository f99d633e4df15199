#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantMap>

#include "enum/enum_traits.h"

#include "models/compute_groups_state.h"
#include "models/group.h"

// An enumeration's name as QML reads it.
template<typename E>
QString qtEnumName(E value)
{
    const auto name = enumName(value);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// What the proxies screen shows of the core's groups, the user's selections and the delay store.
struct ProxiesSnapshot
{
    // The groups shown, in display order.
    std::vector<Group> shown;
    // Every group of the core: selections are followed through these.
    std::vector<Group> all;
    SelectedMap selected;
    // The application's configured test address.
    std::string appTestUrl;
};

// Everything a card shows that may change while its place stays: its latency, whether it is the
// group's selection, the computed mark, and the description.
struct ProxyCardView
{
    std::optional<std::int64_t> delay;
    bool selected = false;
    bool marked = false;
    std::string desc;
    bool operator==(const ProxyCardView &) const = default;
};

// What a card shows, one model role each, which the QML card keeps in C++ properties: a card
// filled from a single map role made a script object and its strings for every card that came
// into view, and a scroll through thousands of cards left the script heap that much garbage to
// collect, a pause of several milliseconds every few dozen frames.
enum class ProxyCardField { name, proxyType, server, desc, delayText, delayTone, selected, marked };
inline constexpr int kProxyCardFieldCount = int(ProxyCardField::marked) + 1;

// The card state of every shown proxy, by (group index, proxy index). Refreshing compares with
// the previous state and names the cards that changed, so models repaint those rows only.
class ProxyCardTable
{
public:
    using Position = std::pair<int, int>;

    // Recomputes every card; the positions whose view changed (all of them after a change of the
    // shown groups' shape).
    std::vector<Position> refresh(const ProxiesSnapshot &snapshot, const DelayMap &delays);
    // Only the latency of every card (selections and groups unchanged since refresh).
    std::vector<Position> refreshDelays(const DelayMap &delays);

    const ProxyCardView &view(int group, int proxy) const { return m_cards[std::size_t(group)][std::size_t(proxy)].view; }
    int groupCount() const { return int(m_cards.size()); }
    int proxyCount(int group) const { return int(m_cards[std::size_t(group)].size()); }
    // The group's selected name ("" for none).
    const std::string &selectedName(int group) const { return m_selectedNames[std::size_t(group)]; }

    // The card as one map (with its latency as a number too).
    static QVariantMap toVariant(const Proxy &proxy, const ProxyCardView &view);
    // One field of the card as its role returns it; without a card, the field of an empty one.
    static QVariant field(ProxyCardField field, const Proxy *proxy, const ProxyCardView *view);
    // The roles of the fields, numbered from firstRole in field order, and the field of a role
    // (nothing for a role outside them).
    static void addFieldRoles(QHash<int, QByteArray> &roles, int firstRole);
    static std::optional<ProxyCardField> fieldOfRole(int role, int firstRole);

private:
    // One per shown proxy, so kept small: the proxy's own name is read from the shown groups'
    // members (shared with the snapshot, not copied), and the addresses and the names reached
    // through the selections from tables of the few distinct ones.
    struct Card
    {
        // Where the delay store keeps this card's value: the address (an index into m_urls) and
        // the name reached through the selections (one past its index into m_reached; 0 when it
        // is the card's own).
        std::uint32_t url = 0;
        std::uint32_t reached = 0;
        ProxyCardView view;
    };
    std::optional<std::int64_t> lookup(const DelayMap &delays, const Card &card, const std::string &name) const;
    // Within the latencies stored for the card's address.
    std::optional<std::int64_t> lookup(const DelayMap::mapped_type &byName, const Card &card, const std::string &name) const;

    std::vector<std::vector<Card>> m_cards;
    std::vector<SharedVector<Proxy>> m_members;
    std::vector<std::string> m_urls;
    std::vector<std::string> m_reached;
    std::vector<std::string> m_selectedNames;
};
