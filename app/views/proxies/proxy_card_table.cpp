/*
 * Computes what the card of each shown proxy displays and reports the positions that changed.
 * refresh() follows the selections, finds each card's test address and reached name, and stores
 * both as indexes into tables of distinct strings. refreshDelays() reuses those indexes to renew
 * the latencies alone, so it relies on an earlier refresh() with the same groups and selections.
 * m_cards, m_members and m_selectedNames run parallel by group index. The static functions at the
 * end turn a card into model roles or a map, both through field().
 */
#include "views/proxies/proxy_card_table.h"

#include <set>
#include <unordered_map>

#include "common/string_extension.h"
#include "core/group_building.h"
#include "views/proxies/proxy_geometry.h"

namespace {

std::string trimmedOr(const std::optional<std::string> &text, const std::string &fallback)
{
    // Text that trims to nothing counts as unset, so the fallback applies.
    const std::string own = StringExtension::trimSpacesOrEmpty(text);
    return own.empty() ? fallback : own;
}

bool isGroupType(const std::string &type)
{
    static const std::set<std::string> types{"Selector", "URLTest", "Fallback", "LoadBalance", "Relay"};
    return types.count(type) > 0;
}

// The index of a value in a table of the distinct ones, added when new.
std::uint32_t internIn(std::vector<std::string> &table, std::unordered_map<std::string, std::uint32_t> &index,
                       const std::string &value)
{
    // The size before insertion is the position push_back then gives the value, which keeps map
    // and table in step: the third distinct value gets index 2, and a repeat gets its earlier
    // index.
    const auto [it, added] = index.try_emplace(value, std::uint32_t(table.size()));
    if (added)
        table.push_back(value);
    return it->second;
}

} // namespace

std::optional<std::int64_t> ProxyCardTable::lookup(const DelayMap::mapped_type &byName, const Card &card,
                                                   const std::string &name) const
{
    const auto own = byName.find(name);
    // An entry under the card's own name wins only if it holds a value; an empty one falls through
    // to the reached name.
    if (own != byName.end() && own->second)
        return own->second;
    if (card.reached == 0)
        return std::nullopt;
    // reached is one past the index, so a reached of 1 reads m_reached[0].
    const auto reached = byName.find(m_reached[card.reached - 1]);
    return reached == byName.end() ? std::nullopt : reached->second;
}

std::optional<std::int64_t> ProxyCardTable::lookup(const DelayMap &delays, const Card &card, const std::string &name) const
{
    const auto byUrl = delays.find(m_urls[card.url]);
    return byUrl == delays.end() ? std::nullopt : lookup(byUrl->second, card, name);
}

std::vector<ProxyCardTable::Position> ProxyCardTable::refresh(const ProxiesSnapshot &s, const DelayMap &delays)
{
    std::unordered_map<std::string, const Group *> groupsByName;
    // emplace keeps the first of several groups with the same name. The pointers lead into s.all
    // and are used only during this call.
    for (const auto &group : s.all)
        groupsByName.emplace(group.name, &group);
    const std::string appUrl = StringExtension::trimSpaces(s.appTestUrl);

    // The cards still in m_cards hold indexes into the old tables. Until they are replaced at the
    // end, only their views may be read, not their url or reached.
    m_urls.clear();
    std::unordered_map<std::string, std::uint32_t> urlIndex;
    const auto indexOf = [&](const std::string &url) { return internIn(m_urls, urlIndex, url); };
    m_reached.clear();
    std::unordered_map<std::string, std::uint32_t> reachedIndex;
    // One past the index: 0 stands for the card's own name.
    const auto reachedOf = [&](const std::string &name) { return internIn(m_reached, reachedIndex, name) + 1; };

    bool reshaped = m_cards.size() != s.shown.size();
    std::vector<std::vector<Card>> cards(s.shown.size());
    std::vector<SharedVector<Proxy>> members(s.shown.size());
    std::vector<std::string> selectedNames(s.shown.size());
    for (std::size_t g = 0; g < s.shown.size(); ++g) {
        const Group &group = s.shown[g];
        members[g] = group.all;
        const auto stored = s.selected.find(group.name);
        const std::string storedName = stored == s.selected.end() ? std::string() : stored->second;
        const auto live = groupsByName.find(group.name);
        // The group's entry in s.all decides the selection, given the stored choice; a shown group
        // that is not in s.all has none.
        selectedNames[g] = live == groupsByName.end() ? std::string() : live->second->getCurrentSelectedName(storedName);
        const std::string groupUrl = trimmedOr(group.testUrl, appUrl);
        const std::uint32_t groupUrlIndex = indexOf(groupUrl);
        const bool computed = isComputedSelected(group.type);
        // The order of the test matters: when the number of groups changed, reshaped is already
        // true and m_cards[g], which may not exist, is not read.
        reshaped = reshaped || m_cards[g].size() != group.all.size();
        cards[g].reserve(group.all.size());
        for (const auto &proxy : group.all) {
            Card card;
            // Only names that are groups need the walk through the selections.
            const bool nested = groupsByName.count(proxy.name) > 0;
            const SelectedProxyState real = nested ? computeRealSelectedProxyState(proxy.name, s.all, s.selected)
                                                   : SelectedProxyState{proxy.name, false, std::nullopt};
            if (real.proxyName != proxy.name)
                card.reached = reachedOf(real.proxyName);
            // The address found by following the selections comes first, then the group's own,
            // then the application's. All pass through indexOf, so equal addresses share one
            // index.
            const std::string own = StringExtension::trimSpacesOrEmpty(real.testUrl);
            card.url = own.empty() ? groupUrlIndex : indexOf(own);
            // Reads card.reached and card.url, so both must be set before this.
            card.view.delay = lookup(delays, card, proxy.name);
            card.view.selected = !selectedNames[g].empty() && selectedNames[g] == proxy.name;
            // selected compares with the name the group reports, marked with the stored name and
            // only in groups of a computed type, so the two can fall on different cards.
            card.view.marked = computed && !storedName.empty() && storedName == proxy.name;
            // A nested Selector that reaches node-a reads "Selector(node-a)", or "Selector(*)"
            // when the walk yields no name. Other proxies show their plain type.
            card.view.desc = nested && isGroupType(proxy.type)
                                 ? proxy.type + "(" + (real.proxyName.empty() ? std::string("*") : real.proxyName) + ")"
                                 : proxy.type;
            cards[g].push_back(std::move(card));
        }
    }

    std::vector<Position> changed;
    for (std::size_t g = 0; g < cards.size(); ++g)
        for (std::size_t p = 0; p < cards[g].size(); ++p)
            if (reshaped || !(cards[g][p].view == m_cards[g][p].view))
                changed.emplace_back(int(g), int(p));
    m_cards = std::move(cards);
    m_members = std::move(members);
    m_selectedNames = std::move(selectedNames);
    return changed;
}

std::vector<ProxyCardTable::Position> ProxyCardTable::refreshDelays(const DelayMap &delays)
{
    // Runs after every batch of results for every shown card: the cards of a group nearly always
    // share one address, so the address is looked up once per run of equal addresses, and a
    // card whose name reaches itself needs one name lookup, not two.
    std::vector<Position> changed;
    // Empty at first, so the first card does the lookup even when its address index is 0.
    // Comparing indexes is enough because refresh() stores each distinct address once.
    std::optional<std::uint32_t> lastUrl;
    const DelayMap::mapped_type *byUrl = nullptr;
    for (std::size_t g = 0; g < m_cards.size(); ++g)
        for (std::size_t p = 0; p < m_cards[g].size(); ++p) {
            Card &card = m_cards[g][p];
            if (lastUrl != card.url) {
                const auto it = delays.find(m_urls[card.url]);
                // Null records an address without results, so the rest of the run does not search
                // for it again.
                byUrl = it == delays.end() ? nullptr : &it->second;
                lastUrl = card.url;
            }
            const auto value = byUrl ? lookup(*byUrl, card, m_members[g][p].name) : std::nullopt;
            // The optionals are compared whole, so a latency that disappears is reported as a
            // change too.
            if (value != card.view.delay) {
                card.view.delay = value;
                changed.emplace_back(int(g), int(p));
            }
        }
    return changed;
}

QVariant ProxyCardTable::field(ProxyCardField field, const Proxy *proxy, const ProxyCardView *view)
{
    // Indexed by the numeric value of the tone from ProxyGeometry, so the order here must match
    // that enumeration.
    static const char *const tones[] = {"none", "testing", "failed", "good", "slow"};
    static const Proxy noProxy;
    static const ProxyCardView noView;
    // A null pointer reads from a shared default object, which gives empty strings, false flags
    // and no latency.
    const Proxy &p = proxy ? *proxy : noProxy;
    const ProxyCardView &v = view ? *view : noView;
    switch (field) {
    case ProxyCardField::name:
        return QString::fromStdString(p.name);
    case ProxyCardField::proxyType:
        return QString::fromStdString(p.type);
    case ProxyCardField::server:
        return QString::fromStdString(StringExtension::trimSpaces(p.server.value_or("")));
    case ProxyCardField::desc:
        return QString::fromStdString(v.desc);
    case ProxyCardField::delayText:
        return QString::fromStdString(ProxyGeometry::delayText(v.delay));
    case ProxyCardField::delayTone:
        return QString::fromLatin1(tones[int(ProxyGeometry::delayTone(v.delay))]);
    case ProxyCardField::selected:
        return v.selected;
    case ProxyCardField::marked:
        return v.marked;
    }
    return {};
}

void ProxyCardTable::addFieldRoles(QHash<int, QByteArray> &roles, int firstRole)
{
    // The order must follow ProxyCardField, because f is both the index here and the offset of the
    // role: with firstRole 300, desc (3) becomes role 303.
    static const char *const names[kProxyCardFieldCount] = {"name",      "proxyType", "server",   "desc",
                                                            "delayText", "delayTone", "selected", "marked"};
    for (int f = 0; f < kProxyCardFieldCount; ++f)
        roles.insert(firstRole + f, names[f]);
}

std::optional<ProxyCardField> ProxyCardTable::fieldOfRole(int role, int firstRole)
{
    const int field = role - firstRole;
    // The range check must come before the cast below. With firstRole 300, the eight fields are
    // roles 300 to 307, and any other role yields nothing.
    if (field < 0 || field >= kProxyCardFieldCount)
        return std::nullopt;
    return ProxyCardField(field);
}

QVariantMap ProxyCardTable::toVariant(const Proxy &proxy, const ProxyCardView &view)
{
    const auto get = [&](ProxyCardField f) { return field(f, &proxy, &view); };
    // The keys differ from the role names in two ways: proxyType is stored as "type", and "delay"
    // adds the latency as a number, an invalid QVariant when there is none.
    return {{QStringLiteral("name"), get(ProxyCardField::name)},
            {QStringLiteral("type"), get(ProxyCardField::proxyType)},
            {QStringLiteral("server"), get(ProxyCardField::server)},
            {QStringLiteral("delay"), view.delay ? QVariant(qint64(*view.delay)) : QVariant()},
            {QStringLiteral("delayText"), get(ProxyCardField::delayText)},
            {QStringLiteral("delayTone"), get(ProxyCardField::delayTone)},
            {QStringLiteral("selected"), get(ProxyCardField::selected)},
            {QStringLiteral("marked"), get(ProxyCardField::marked)},
            {QStringLiteral("desc"), get(ProxyCardField::desc)}};
}
