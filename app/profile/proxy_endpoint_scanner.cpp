/*
 * Collects the name and endpoint of each proxy in a YAML profile straight from parser events,
 * without building a node tree. scan feeds one document to Scanner, which follows its position on
 * a stack of frames and gathers name, server and port for maps directly inside the root's
 * "proxies" list. When such a map closes, endpointText forms the endpoint and EndpointList stores
 * it under the name. An alias where its content would matter aborts the parse, and scan then
 * returns nullopt instead of a partial list.
 */
#include "proxy_endpoint_scanner.h"

#include <istream>
#include <streambuf>

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/parser.h>

#include "common/string_extension.h"
#include "profile/proxy_server_rewrite.h"

namespace ProxyEndpointScanner {

namespace {

using StringExtension::trimAsciiWhitespace;

// The document read in place: a copy of a profile of many megabytes is not needed to parse it.
class TextBuffer : public std::streambuf
{
public:
    // Keeps pointers into the text, which must therefore outlive the buffer. The cast only
    // satisfies setg, which wants char*; the characters are read, not written.
    explicit TextBuffer(const std::string &text)
    {
        char *begin = const_cast<char *>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

// Thrown out of the parse: an alias stands where the endpoints are read.
struct NeedsTree
{
};

// yaml-cpp gives plain untagged scalars the tag "?". So `name: ~` leaves a proxy unnamed and it is
// dropped, while `name: "~"` is a real name.
bool isNullText(const std::string &tag, const std::string &value)
{
    // Plain scalars only: a quoted "null" is a text.
    return tag == "?" && (value.empty() || value == "~" || value == "null" || value == "Null" || value == "NULL");
}

// A state machine with one frame per open collection. For `proxies: [{name: a, server: h}]` the
// frames pushed are Root, Proxies and Proxy; closing the last one adds a with endpoint h.
class Scanner final : public YAML::EventHandler
{
public:
    Endpoints take() { return m_list.take(); }

    void OnDocumentStart(const YAML::Mark &) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark &, YAML::anchor_t) override { node(Kind::Null, {}); }
    // The event tells which anchor is meant but not its content, so node can only count the alias
    // as one key or value, or give up.
    void OnAlias(const YAML::Mark &, YAML::anchor_t) override { node(Kind::Alias, {}); }
    void OnScalar(const YAML::Mark &, const std::string &tag, YAML::anchor_t, const std::string &value) override
    {
        node(isNullText(tag, value) ? Kind::Null : Kind::Scalar, value);
    }
    void OnSequenceStart(const YAML::Mark &, const std::string &, YAML::anchor_t, YAML::EmitterStyle::value) override
    {
        node(Kind::Sequence, {});
    }
    void OnMapStart(const YAML::Mark &, const std::string &, YAML::anchor_t, YAML::EmitterStyle::value) override
    {
        node(Kind::Map, {});
    }
    void OnSequenceEnd() override { end(); }
    void OnMapEnd() override { end(); }

private:
    enum class Kind { Null, Alias, Scalar, Sequence, Map };
    // Where a collection stands: the root map, the proxies list, one proxy, or anything else.
    enum class Place { Root, Proxies, Proxy, Other };
    enum class Field { None, Name, Server, Port };
    struct Frame
    {
        Place place;
        bool atKey = true; // maps: the next node is a key
    };
    // seen is kept apart from values because a key may occur without a usable value: after
    // `server: ~`, a later `server: h` is still ignored.
    struct Proxy
    {
        bool seen[3] = {false, false, false};
        std::optional<std::string> values[3];
    };

    // Receives each node once, at its start. The enclosing frame decides what the node means and,
    // for a collection, which place its own frame gets.
    void node(Kind kind, const std::string &value)
    {
        const bool collection = kind == Kind::Sequence || kind == Kind::Map;
        // Only a root map can hold the list. A root sequence is entered as Other, so nothing in it
        // is read, and a scalar or alias root leaves no frame open.
        if (m_frames.empty()) {
            m_frames.push_back({collection && kind == Kind::Map ? Place::Root : Place::Other});
            if (!collection)
                m_frames.clear();
            return;
        }
        // This reference must not be used after the push at the end, which may move the frames.
        Frame &top = m_frames.back();
        Place pushed = Place::Other;
        switch (top.place) {
        case Place::Other:
            break;
        case Place::Root:
            if (top.atKey) {
                // An alias key may stand for "proxies" while the list is still to be found.
                if (kind == Kind::Alias && !m_proxiesKeySeen)
                    throw NeedsTree{};
                if (kind == Kind::Scalar && value == "proxies" && !m_proxiesKeySeen) {
                    m_proxiesKeySeen = true;
                    m_proxiesValueNext = true;
                }
            } else if (m_proxiesValueNext) {
                // Cleared whatever the value is, so that a later list under another key is not
                // taken for the proxies.
                m_proxiesValueNext = false;
                if (kind == Kind::Alias)
                    throw NeedsTree{};
                if (kind == Kind::Sequence)
                    pushed = Place::Proxies;
            }
            // A nested collection flips this once, at its start; its contents are handled by its
            // own frame.
            top.atKey = !top.atKey;
            break;
        case Place::Proxies:
            // The alias could stand for a whole proxy. Other items that are not maps are passed
            // over.
            if (kind == Kind::Alias)
                throw NeedsTree{};
            if (kind == Kind::Map) {
                pushed = Place::Proxy;
                m_proxy = Proxy{};
            }
            break;
        case Place::Proxy:
            if (top.atKey) {
                if (kind == Kind::Alias)
                    throw NeedsTree{};
                m_field = kind == Kind::Scalar ? fieldOf(value) : Field::None;
                // Only the first of a repeated key counts, whatever its value is.
                if (m_field != Field::None && std::exchange(m_proxy.seen[index(m_field)], true))
                    m_field = Field::None;
            } else if (m_field != Field::None) {
                // Aliases matter only under name, server or port; as the value of another key they
                // are ignored.
                if (kind == Kind::Alias)
                    throw NeedsTree{};
                if (kind == Kind::Scalar)
                    m_proxy.values[index(m_field)] = value;
                m_field = Field::None;
            }
            top.atKey = !top.atKey;
            break;
        }
        // Pushed for collections of no interest too, so that each end event removes exactly its
        // own frame.
        if (collection)
            m_frames.push_back({pushed});
    }

    // Evaluated when the map closes, since the keys may come in any order. A proxy without a name
    // or a server adds nothing.
    void end()
    {
        if (m_frames.empty())
            return;
        const Place place = m_frames.back().place;
        m_frames.pop_back();
        if (place != Place::Proxy)
            return;
        const auto &name = m_proxy.values[index(Field::Name)];
        const auto &server = m_proxy.values[index(Field::Server)];
        std::string trimmedName = trimAsciiWhitespace(name.value_or(""));
        std::string endpoint = endpointText(server.value_or(""), m_proxy.values[index(Field::Port)]);
        if (!trimmedName.empty() && !endpoint.empty())
            m_list.add(std::move(trimmedName), std::move(endpoint));
    }

    static Field fieldOf(const std::string &key)
    {
        if (key == "name")
            return Field::Name;
        if (key == "server")
            return Field::Server;
        if (key == "port")
            return Field::Port;
        return Field::None;
    }
    // Shifts Name, Server and Port to 0, 1 and 2. None must be excluded first, as it would wrap to
    // a huge index.
    static std::size_t index(Field field) { return static_cast<std::size_t>(field) - 1; }

    std::vector<Frame> m_frames;
    bool m_proxiesKeySeen = false;
    bool m_proxiesValueNext = false;
    // One record is enough: a map nested in a proxy is placed as Other, so two proxies are never
    // open together.
    Proxy m_proxy;
    Field m_field = Field::None;
    EndpointList m_list;
};

} // namespace

// A repeated name keeps its first position but takes the latest endpoint: a=h1, b=h2, a=h3 gives
// a=h3, b=h2. The map takes a copy of the name, which leaves the original free to be moved into
// the list.
void EndpointList::add(std::string name, std::string endpoint)
{
    const auto [it, added] = m_positions.try_emplace(name, m_endpoints.size());
    if (added)
        m_endpoints.emplace_back(std::move(name), std::move(endpoint));
    else
        m_endpoints[it->second].second = std::move(endpoint);
}

// An unusable port falls back to the bare host. For host h, " 0443 " is joined as 443, while
// "443x", "0" and "-1" give just h.
std::string endpointText(std::string_view server, const std::optional<std::string> &port)
{
    const std::string host = trimAsciiWhitespace(server);
    if (host.empty())
        return {};
    if (!port)
        return host;
    const std::string digits = trimAsciiWhitespace(*port);
    // stoll throws on empty or non-numeric text and on overflow; the empty handler sends these to
    // the bare host.
    try {
        std::size_t used = 0;
        const long long value = std::stoll(digits, &used);
        if (used == digits.size() && value > 0)
            return ProxyServerRewrite::joinHostPort(host, std::to_string(value));
    } catch (const std::exception &) {
    }
    return host;
}

// Reads the first YAML document only. An empty list means no usable proxies, whereas nullopt means
// the events could not settle it; parser errors pass through to the caller.
std::optional<Endpoints> scan(const std::string &text)
{
    TextBuffer buffer(text);
    std::istream in(&buffer);
    YAML::Parser parser(in);
    Scanner scanner;
    try {
        parser.HandleNextDocument(scanner);
    } catch (const NeedsTree &) {
        return std::nullopt;
    }
    return scanner.take();
}

} // namespace ProxyEndpointScanner
