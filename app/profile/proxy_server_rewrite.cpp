/*
 * Replaces proxy servers in a YAML document with candidate addresses drawn from a domain map, and
 * turns addresses back into domains for display. Decisions are read from a parsed tree, while the
 * changes go into the original text through Edits, which gives back either the whole set of
 * changes or the untouched input. In the full path, cloned entries are removed first, the result
 * is parsed again if it differs, and then servers and ports are replaced. The caller owns three
 * maps, assignedHosts, bindings and positions, which carry a node's choice from one rewrite to the
 * next. Endpoints are collected before and after the edit, so that changed names can be reported.
 */
#include "proxy_server_rewrite.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "common/address_candidates.h"
#include "common/app_error.h"
#include "common/common_print.h"
#include "common/string_extension.h"
#include "profile/proxy_endpoint_scanner.h"
#include "profile/yaml_text_editor.h"

namespace ProxyServerRewrite {

namespace {

using StringExtension::toLowerAscii;
using StringExtension::trimAsciiWhitespace;

bool isSpace(char c)
{
    // A plain char may be negative for bytes outside ASCII, and passing that to std::isspace is
    // undefined; the cast keeps it in 0 to 255.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Domain keys, bindings and protocol names are brought to this form before they are compared, so
// both sides of a lookup have to pass through it.
std::string trimLower(std::string_view s)
{
    return toLowerAscii(trimAsciiWhitespace(s));
}

// Turns the library's exception into an AppError carrying the same message, so callers of the
// rewrite functions see one error type for bad YAML.
YAML::Node parse(const std::string &text)
{
    try {
        return YAML::Load(text);
    } catch (const YAML::Exception &error) {
        throw AppError(error.what());
    }
}

// The value of a key of a map node, or an undefined node. Never inserts.
YAML::Node child(const YAML::Node &map, const char *key)
{
    // A linear scan, so the first of two equal keys wins. Keys that are themselves lists or maps
    // are stepped over. Callers check that the node is a map first.
    for (const auto &entry : map) {
        if (entry.first.IsScalar() && entry.first.Scalar() == key)
            return entry.second;
    }
    // A real node of undefined type, not an exception: callers can go straight on to IsSequence()
    // or present() and get false.
    return YAML::Node(YAML::NodeType::Undefined);
}

// Treats "port:" with nothing after it the same as no port key at all.
bool present(const YAML::Node &node)
{
    return node.IsDefined() && !YamlTextEditor::isNull(node);
}

// Any scalar as its text (a number's digits as written); none for null, absent or collections.
std::optional<std::string> scalarText(const YAML::Node &node)
{
    if (!present(node) || !node.IsScalar())
        return std::nullopt;
    return node.Scalar();
}

// The text when the node is a YAML string.
std::optional<std::string> stringValue(const YAML::Node &node)
{
    // Servers are read through this before a rewrite, so an entry whose server is not a string is
    // passed over, not replaced.
    if (!YamlTextEditor::isString(node))
        return std::nullopt;
    return node.Scalar();
}

// The top-level "proxies" list, when the document is a map holding one.
std::optional<YAML::Node> proxiesOf(const YAML::Node &root)
{
    // The root may be a scalar or a list, which has no keys to look up. Callers answer a missing
    // list by returning their text unchanged.
    if (!root.IsMap())
        return std::nullopt;
    YAML::Node proxies = child(root, "proxies");
    if (!proxies.IsSequence())
        return std::nullopt;
    return proxies;
}

// Blank names are dropped, so {" SS ", ""} gives {"ss"} and a list of blanks gives an empty set,
// which admitted() takes as no filter.
std::set<std::string> normalisedProtocols(const std::vector<std::string> &protocols)
{
    std::set<std::string> set;
    for (const auto &p : protocols) {
        auto t = trimLower(p);
        if (!t.empty())
            set.insert(std::move(t));
    }
    return set;
}

// With a filter set, an entry without a scalar type is turned away; with an empty filter its type
// is not even read.
bool admitted(const std::set<std::string> &filter, const YAML::Node &entry)
{
    if (filter.empty())
        return true;
    auto type = scalarText(child(entry, "type"));
    return type && filter.count(toLowerAscii(*type)) > 0;
}

// The two sides are not treated alike: the candidate loses its port and brackets, the host is only
// trimmed. "h" matches candidate "H:443", but "h:443" does not, so callers strip the port from the
// host first.
bool ddnsHostMatchesCandidate(const std::string &host, const std::string &candidate)
{
    const std::string h = trimAsciiWhitespace(host);
    // A blank host must match nothing, or it would equal a candidate such as "[]" that reduces to
    // an empty host.
    if (h.empty())
        return false;
    return toLowerAscii(h) == toLowerAscii(hostOnlyFromCandidate(candidate));
}

bool containsHost(const std::vector<std::string> &candidates, const std::string &host)
{
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const std::string &c) { return ddnsHostMatchesCandidate(host, c); });
}

// The nodes reached more than once in a document: those an alias names besides their anchor.
// Editing one in place would change every place that names it.
class SharedNodes
{
public:
    // Walks the whole document once, so counts are complete before the first question is asked.
    explicit SharedNodes(const YAML::Node &root) { visit(root); }

    bool shared(const YAML::Node &node) const
    {
        if (!node.IsDefined())
            return false;
        // The position only narrows the search. Different nodes can start at one place, as a block
        // map and its first key do, so is() decides which of them is meant.
        auto it = m_seen.find(node.Mark().pos);
        if (it == m_seen.end())
            return false;
        for (const auto &[known, count] : it->second)
            if (known.is(node))
                return count > 1;
        return false;
    }

private:
    // Counts how often a node is reached from its parents, keys included. An alias leads to the
    // same node as its anchor, so the second arrival raises the count to 2.
    void visit(const YAML::Node &node)
    {
        auto &bucket = m_seen[node.Mark().pos];
        for (auto &[known, count] : bucket) {
            if (known.is(node)) {
                ++count;
                return; // its inside was seen the first time
            }
        }
        bucket.emplace_back(node, 1);
        if (node.IsSequence()) {
            for (const auto &item : node)
                visit(item);
        } else if (node.IsMap()) {
            for (const auto &entry : node) {
                visit(entry.first);
                visit(entry.second);
            }
        }
    }

    // Start position in the text, to the nodes that begin there, each with the number of times it
    // was reached.
    std::unordered_map<int, std::vector<std::pair<YAML::Node, int>>> m_seen;
};

// The changes of one rewrite, made in the text in place. A change that cannot be made safely
// there (a block scalar, an alias, a text in UTF-16) leaves the whole document as it was, with a
// log line saying so: writing the document anew would lose its comments and layout, and may
// change more than the servers (anchors, merge keys).
struct Edits
{
    // Collects the replacements against the original text; they take effect only when result()
    // asks for the edited text.
    YamlTextEditor editor;
    YAML::Node root;
    // Stays empty when the text has no '*', which spares the walk. A '*' inside a string or a
    // comment merely causes a walk that finds nothing shared.
    std::optional<SharedNodes> sharedNodes;
    // The reason for giving up; once set, result() returns the original whatever else was edited.
    std::optional<std::string> refusal;

    Edits(const std::string &text, YAML::Node document) : editor(text), root(std::move(document))
    {
        // Only a document with an alias can share nodes.
        if (text.find('*') != std::string::npos)
            sharedNodes.emplace(root);
    }

    bool refused() const { return refusal.has_value(); }
    // Keeps the first reason. Callers carry on with the remaining entries, since whatever they add
    // afterwards is discarded by result().
    void refuse(std::string why)
    {
        if (!refusal)
            refusal = std::move(why);
    }
    // The entry has to be asked as well as the value: the inside of an aliased map is visited
    // once, so its server has a count of 1 although editing it would change each place naming the
    // map.
    bool sharedAny(const YAML::Node &entry, const YAML::Node &node) const
    {
        return sharedNodes && (sharedNodes->shared(entry) || sharedNodes->shared(node));
    }

    // Tests for sharing before touching the editor, then queues the matching tree change. The
    // queue leaves the tree unaltered during the caller's loop and after a refusal. The captured
    // node is a handle to the document's own, so assigning a string to it changes the document;
    // the lambda is mutable to allow that.
    void setString(YAML::Node entry, const char *key, const std::string &value, bool flow)
    {
        YAML::Node node = child(entry, key);
        if (sharedAny(entry, node))
            refuse(std::string("the ") + key + " of a proxy is named by an alias");
        else if (!editor.replaceString(node, value, flow))
            refuse(std::string("a ") + key + " is written in a form that cannot be changed in place");
        else
            treeChanges.emplace_back([node, value]() mutable { node = value; });
    }
    // Writes the port as an integer when the digits parse, which drops leading zeros: "0443"
    // becomes 443. Otherwise the digits are written as a string.
    void setPort(YAML::Node entry, const std::string &digits, bool flow)
    {
        YAML::Node node = child(entry, "port");
        if (sharedAny(entry, node)) {
            refuse("the port of a proxy is named by an alias");
            return;
        }
        try {
            const long long value = std::stoll(digits);
            if (!editor.replaceInteger(node, value, flow))
                refuse("a port is written in a form that cannot be changed in place");
            else
                treeChanges.emplace_back([node, value]() mutable { node = value; });
        } catch (const std::exception &) {
            if (!editor.replaceString(node, digits, flow))
                refuse("a port is written in a form that cannot be changed in place");
            else
                treeChanges.emplace_back([node, digits]() mutable { node = digits; });
        }
    }
    // The edited text; the tree takes the same changes, so it reads as the text does. Refused:
    // the original text and tree.
    std::string result(const std::string &original)
    {
        // This test must come before the queued changes run, because they cannot be taken back and
        // a refused rewrite promises the original tree.
        if (refusal) {
            commonPrint().log("Proxy servers left as they are: " + *refusal);
            return original;
        }
        for (auto &change : treeChanges)
            change();
        // Without edits the input itself is returned, so comparing the result with the input tells
        // whether something was changed.
        return editor.hasEdits() ? editor.result() : original;
    }

private:
    // Run by result() in the order they were queued, and only when nothing was refused.
    std::vector<std::function<void()>> treeChanges;
};

// Callers combine this over the enclosing collections and the entry: inside a flow collection a
// comma or bracket ends a plain scalar, so text that is fine in block style may need quoting
// there.
bool isFlow(const YAML::Node &node)
{
    return node.Style() == YAML::EmitterStyle::Flow;
}

// A suffix alone does not make a clone; the name without it must also be in the list. With "HK"
// present, both "HK [DDNS]" and "HK [DDNS 2]" give "HK"; without it they are ordinary nodes and
// give none.
std::optional<std::string> generatedCloneBaseName(const std::string &name, const std::set<std::string> &names)
{
    static const std::string plain = " [DDNS]";
    if (name.size() >= plain.size() && name.compare(name.size() - plain.size(), plain.size(), plain) == 0) {
        std::string base = name.substr(0, name.size() - plain.size());
        // A name that is nothing but the suffix has an empty base and is not a clone.
        if (!base.empty() && names.count(base))
            return base;
        return std::nullopt;
    }
    // The last marker is taken, so "A [DDNS 1] [DDNS 2]" has the base "A [DDNS 1]", not "A".
    const auto at = name.rfind(" [DDNS ");
    if (at != std::string::npos && at > 0 && !name.empty() && name.back() == ']') {
        std::string base = name.substr(0, at);
        if (names.count(base))
            return base;
    }
    return std::nullopt;
}

// The usable entries of the domain map in order, indexed by key and by candidate host (the first
// entry holding a host wins, as a scan in map order would find it).
struct Pool
{
    // Owns the keys and candidates; the two indexes below hold positions into it, so entries are
    // added or overwritten but not removed or moved.
    std::vector<std::pair<std::string, std::vector<std::string>>> entries;
    std::unordered_map<std::string, std::size_t> byKey;
    std::unordered_map<std::string, std::size_t> byHost;

    // Keys that differ only in case arrive here equal, since the caller lowers them. The later one
    // replaces the candidates and keeps the earlier one's place.
    void put(const std::string &key, std::vector<std::string> candidates)
    {
        if (auto it = byKey.find(key); it != byKey.end()) {
            entries[it->second].second = std::move(candidates);
            return;
        }
        byKey.emplace(key, entries.size());
        entries.emplace_back(key, std::move(candidates));
    }
    // Has to run after the last put(), which does not touch byHost; until then keyOfHost() would
    // miss or misplace hosts.
    void indexHosts()
    {
        byHost.clear();
        // emplace leaves an existing host alone, so going through the entries in order gives a
        // host listed under two keys to the earlier key.
        for (std::size_t i = 0; i < entries.size(); ++i)
            for (const auto &candidate : entries[i].second)
                byHost.emplace(toLowerAscii(hostOnlyFromCandidate(candidate)), i);
        // A candidate such as "[]" reduces to an empty host, which must not stand for a key.
        byHost.erase("");
    }
    // The pointer leads into entries, so it holds only until the next put().
    const std::vector<std::string> *find(const std::string &key) const
    {
        auto it = byKey.find(key);
        return it == byKey.end() ? nullptr : &entries[it->second].second;
    }
    // The first key one of whose candidates has this host.
    std::optional<std::string> keyOfHost(const std::string &host) const
    {
        // Expects a host without a port, as the index holds hosts alone.
        const std::string h = toLowerAscii(trimAsciiWhitespace(host));
        if (h.empty())
            return std::nullopt;
        auto it = byHost.find(h);
        if (it == byHost.end())
            return std::nullopt;
        return entries[it->second].first;
    }
};

} // namespace

// Gives the position of the colon before a port: 4 for "host:443", 6 for "[a::b]:80", none for
// "a::b" or "host:".
std::optional<std::size_t> lastHostPortColon(const std::string &text)
{
    const auto colon = text.rfind(':');
    // A colon in first place has no host before it. Ruling that out here also makes the look at
    // text[colon - 1] further down valid.
    if (colon == std::string::npos || colon == 0)
        return std::nullopt;
    // Every colon of a bare IPv6 literal belongs to the address; only "[address]:port" has a port.
    if (text.find(':') != colon && !(text.front() == '[' && text[colon - 1] == ']'))
        return std::nullopt;
    const std::string_view digits(text.data() + colon + 1, text.size() - colon - 1);
    // At most five digits pass, so callers can convert them to a number without overflow.
    if (digits.empty() || digits.size() > 5)
        return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return colon;
}

// The port has to go before the brackets, because with a port the last character is no bracket: "
// [a::b]:80 " becomes "[a::b]:80", then "[a::b]", then "a::b". A bare "a::b" comes back as it is.
std::string hostOnlyFromCandidate(const std::string &candidate)
{
    std::string host = trimAsciiWhitespace(candidate);
    if (auto colon = lastHostPortColon(host))
        host = trimAsciiWhitespace(std::string_view(host).substr(0, *colon));
    if (host.size() > 1 && host.front() == '[' && host.back() == ']')
        host = trimAsciiWhitespace(std::string_view(host).substr(1, host.size() - 2));
    return host;
}

// The inverse of the split above. Several colons without a bracket mean an IPv6 address, which
// needs brackets or its port would read as part of it: "a::b" and "80" give "[a::b]:80". An empty
// port returns the host unaltered.
std::string joinHostPort(const std::string &host, std::string_view port)
{
    if (port.empty())
        return host;
    const bool bareIpv6 = std::count(host.begin(), host.end(), ':') > 1 && host.front() != '[';
    std::string out = bareIpv6 ? "[" + host + "]" : host;
    out += ':';
    out += port;
    return out;
}

// Removes one pair of matching quotes and the blanks inside them; escapes are not decoded.
// Mismatched quotes stay.
std::string stripJsonQuotes(const std::string &value)
{
    const std::string t = trimAsciiWhitespace(value);
    // A single quote character is both front and back of its text, so without this test it would
    // count as a pair.
    if (t.size() < 2)
        return t;
    if ((t.front() == '"' && t.back() == '"') || (t.front() == '\'' && t.back() == '\''))
        return trimAsciiWhitespace(std::string_view(t).substr(1, t.size() - 2));
    return t;
}

std::vector<std::string> parseDdnsIpCandidates(const std::string &value)
{
    // Entries of a profile's own lists may come quoted, as JSON or YAML list items are written.
    std::vector<std::string> candidates;
    // The order of the pieces is kept, as the round robin and the first match depend on it. Pieces
    // that are empty once unquoted are dropped.
    for (const auto &piece : AddressCandidates::split(value)) {
        auto candidate = stripJsonQuotes(piece);
        if (!candidate.empty())
            candidates.push_back(std::move(candidate));
    }
    return candidates;
}

// Hands the given names out in turn as servers, but only to entries whose sni is present and
// differs from the server. Entries without an sni stay as they are, since nothing else in them
// would keep the original host name.
std::string replaceAllProxyServer(const std::string &text, const std::vector<std::string> &nodeNames,
                                  const std::vector<std::string> &protocols)
{
    std::vector<std::string> names;
    for (const auto &n : nodeNames) {
        auto t = trimAsciiWhitespace(n);
        if (!t.empty())
            names.push_back(std::move(t));
    }
    // Returns before parsing, so with no usable name even invalid YAML comes back without an
    // exception.
    if (names.empty())
        return text;
    YAML::Node root = parse(text);
    auto proxies = proxiesOf(root);
    if (!proxies)
        return text;
    const auto filter = normalisedProtocols(protocols);
    Edits edits(text, root);
    std::size_t k = 0;
    for (YAML::Node entry : *proxies) {
        if (!entry.IsMap())
            continue;
        auto server = stringValue(child(entry, "server"));
        if (!server || server->empty())
            continue;
        if (!filter.empty() && !admitted(filter, entry))
            continue;
        auto sni = scalarText(child(entry, "sni"));
        if (!sni || *sni == *server)
            continue;
        // k counts the replaced entries and not the list positions, so skipped entries do not use
        // up a name: two names over three matching entries give first, second, first.
        edits.setString(entry, "server", names[k % names.size()], isFlow(*proxies) || isFlow(entry));
        ++k;
    }
    return edits.result(text);
}

namespace {
// The clone removal on an already parsed document; `root` is the parse of `text`.
std::string stripClonesParsed(const std::string &text, YAML::Node root)
{
    auto proxies = proxiesOf(root);
    if (!proxies)
        return text;

    // The names are gathered in a pass of their own because a clone may stand before its base in
    // the list.
    std::set<std::string> names;
    for (const auto &entry : *proxies) {
        if (!entry.IsMap())
            continue;
        if (auto name = scalarText(child(entry, "name")); name && !trimAsciiWhitespace(*name).empty())
            names.insert(trimAsciiWhitespace(*name));
    }
    // One flag per list item, non-maps included, since keepSequenceItems and the check below match
    // flags to items by position.
    std::vector<bool> keep;
    bool dropped = false;
    // Entries that are not maps are no proxies: they go only when the list is rewritten because
    // a clone went, never on their own.
    for (const auto &entry : *proxies) {
        bool kept = false;
        if (entry.IsMap()) {
            const std::string name = trimAsciiWhitespace(scalarText(child(entry, "name")).value_or(""));
            kept = !generatedCloneBaseName(name, names);
            dropped = dropped || !kept;
        }
        keep.push_back(kept);
    }
    if (!dropped)
        return text;

    Edits edits(text, root);
    // An item an alias names elsewhere cannot go without breaking that alias.
    auto named = [&edits](const YAML::Node &sequence, const std::vector<bool> &kept) {
        std::size_t i = 0;
        // The index moves on with each item whether or not the item is shared; the increment sits
        // on the left of && for that reason.
        for (const auto &item : sequence)
            if (!kept[i++] && edits.sharedAny(sequence, item))
                return true;
        return false;
    };
    // The list itself is checked along with its items: when an alias names the whole list, cutting
    // an item would change the other place too.
    if (named(*proxies, keep))
        edits.refuse("a clone is named by an alias");
    else if (!edits.editor.keepSequenceItems(*proxies, keep, false))
        edits.refuse("the proxies list is written in a form that cannot be changed in place");
    // Groups refer to proxies by name, so a clone left in a member list would point to a node that
    // is gone.
    YAML::Node groups = child(root, "proxy-groups");
    if (groups.IsSequence()) {
        for (const auto &group : groups) {
            if (!group.IsMap())
                continue;
            YAML::Node members = child(group, "proxies");
            if (!members.IsSequence())
                continue;
            std::vector<bool> keepMember;
            bool any = false;
            for (const auto &member : members) {
                // A member that is not a scalar reads as an empty name, which is no clone, so it
                // is kept.
                const bool clone = generatedCloneBaseName(scalarText(member).value_or(""), names).has_value();
                keepMember.push_back(!clone);
                any = any || clone;
            }
            // Only lists that hold a clone are edited or can cause a refusal, so an aliased member
            // list without clones does no harm.
            if (any && named(members, keepMember))
                edits.refuse("a clone is named by an alias");
            else if (any && !edits.editor.keepSequenceItems(members, keepMember, isFlow(groups) || isFlow(group)))
                edits.refuse("a group's list is written in a form that cannot be changed in place");
        }
    }
    return edits.result(text);
}

// Servers the rewrite wrote, by position in the proxies list: the endpoints after a rewrite
// are read from the tree it edited, with these in place of what the tree holds.
using WrittenServers = std::unordered_map<std::size_t, std::string>;
using Endpoints = std::vector<std::pair<std::string, std::string>>;

// The port always comes from the tree; a null writtenServer means the server does as well.
std::string formatEndpoint(const YAML::Node &entry, const std::string *writtenServer = nullptr)
{
    const std::string server = writtenServer ? *writtenServer : scalarText(child(entry, "server")).value_or("");
    return ProxyEndpointScanner::endpointText(server, scalarText(child(entry, "port")));
}

// Lists the named proxies that have a server; written, when given, overrides servers by list
// position.
Endpoints collectEndpoints(const YAML::Node &root, const WrittenServers *written = nullptr)
{
    auto proxies = proxiesOf(root);
    if (!proxies)
        return {};
    ProxyEndpointScanner::EndpointList list;
    std::size_t index = 0;
    for (const auto &entry : *proxies) {
        // Counted before the skip of non-maps, so positions agree with those replaceByMapParsed
        // records in written.
        const std::size_t position = index++;
        if (!entry.IsMap())
            continue;
        std::string name = trimAsciiWhitespace(scalarText(child(entry, "name")).value_or(""));
        const std::string *server = nullptr;
        if (written) {
            if (auto it = written->find(position); it != written->end())
                server = &it->second;
        }
        std::string endpoint = formatEndpoint(entry, server);
        if (!name.empty() && !endpoint.empty())
            list.add(std::move(name), std::move(endpoint));
    }
    return list.take();
}

// Names come out in the order of the current list, followed by those that vanished. With previous
// A:1, B:2 and current B:3, C:4 the result is B, C, A.
std::vector<std::string> changedNames(const Endpoints &previous, const Endpoints &current)
{
    // Both lists hold each name once.
    std::unordered_map<std::string_view, std::string_view> previousMap, currentMap;
    // Both maps hold views into the strings of the arguments, which outlive them here; neither
    // list may be altered while they are in use.
    previousMap.reserve(previous.size());
    currentMap.reserve(current.size());
    for (const auto &[name, endpoint] : previous)
        previousMap.emplace(name, endpoint);
    for (const auto &[name, endpoint] : current)
        currentMap.emplace(name, endpoint);
    std::vector<std::string> names;
    for (const auto &[name, endpoint] : current) {
        auto it = previousMap.find(name);
        if (it == previousMap.end() || it->second != endpoint)
            names.push_back(name);
    }
    for (const auto &[name, endpoint] : previous) {
        if (!currentMap.count(name))
            names.push_back(name);
    }
    return names;
}

// Picks a domain for each admitted node, then one of its candidates, and writes that as server and
// port. `root` must be the parse of `text` and is changed along with it. The maps assignedHosts,
// bindings and positions are read and updated, so the next call can keep the same choice.
std::string replaceByMapParsed(const std::string &text, YAML::Node root, bool forceRotatePool,
                               const TextMap &ddnsDomainMap, std::map<std::string, std::string> &assignedHosts,
                               std::map<std::string, std::string> &bindings, std::map<std::string, int> &positions,
                               const std::vector<std::string> &protocols,
                               const std::optional<std::set<std::string>> &targetProxyNames,
                               WrittenServers *written = nullptr)
{
    auto proxies = proxiesOf(root);
    if (!proxies)
        return text;

    Pool pool;
    for (const auto &[rawKey, rawValue] : ddnsDomainMap) {
        const std::string key = trimAsciiWhitespace(rawKey), value = trimAsciiWhitespace(rawValue);
        if (key.empty() || value.empty())
            continue;
        auto candidates = parseDdnsIpCandidates(value);
        if (!candidates.empty())
            pool.put(toLowerAscii(key), std::move(candidates));
    }
    // The pool is complete from here on, which keeps the candidate pointers used below valid.
    pool.indexHosts();
    if (pool.entries.empty())
        return text;

    // A plain operator[] would insert empty entries into the caller's maps for nodes that are only
    // looked at.
    auto lookup = [](const std::map<std::string, std::string> &map, const std::string &key) -> std::string {
        auto it = map.find(key);
        return it == map.end() ? std::string() : it->second;
    };
    // Once a server has been replaced by an address, the domain can no longer be read from it. So
    // the earlier binding is tried first, then the sni, the current server as a key, the host
    // assigned last time, and finally the domain that lists the current host.
    auto inferKeyFromCurrent = [&](const std::string &host, const std::optional<std::string> &sni,
                                   const std::string &bound, const std::string &name) -> std::optional<std::string> {
        // A binding to a domain that has since left the map is passed over, and the search goes
        // on.
        if (!bound.empty() && pool.find(bound))
            return bound;
        if (sni) {
            auto s = trimLower(*sni);
            if (!s.empty() && pool.find(s))
                return s;
        }
        const std::string h = trimLower(host);
        if (pool.find(h))
            return h;
        const std::string assigned = trimLower(lookup(assignedHosts, name));
        if (!assigned.empty()) {
            if (auto key = pool.keyOfHost(assigned))
                return key;
        }
        return pool.keyOfHost(h);
    };
    // Keeps a node where it is across rewrites: the host assigned last time wins, then the one it
    // has now. None means that neither is still a candidate, and the round robin decides.
    auto stableCandidateForNode = [&](const std::string &name, const std::string &host,
                                      const std::vector<std::string> &candidates) -> std::optional<std::string> {
        const std::string prev = trimAsciiWhitespace(lookup(assignedHosts, name));
        if (!prev.empty()) {
            for (const auto &c : candidates)
                if (ddnsHostMatchesCandidate(prev, c))
                    return c;
        }
        for (const auto &c : candidates)
            if (ddnsHostMatchesCandidate(host, c))
                return c;
        return std::nullopt;
    };
    // Takes the next candidate whose host differs from avoidHost and stores the position after it.
    // With candidates a, b, c, a stored 3 and "a" to avoid, the start is 0, b is taken and 2 is
    // stored.
    auto pickRoundRobin = [&](const std::string &key, const std::vector<std::string> &candidates,
                              const std::string &avoidHost) -> std::string {
        // A single candidate needs no turn, so positions is left alone.
        if (candidates.size() == 1)
            return candidates.front();
        const int n = static_cast<int>(candidates.size());
        auto it = positions.find(key);
        const int stored = it == positions.end() ? 0 : it->second;
        // Brings the stored number into 0 to n - 1 even if it is negative or the list has shrunk:
        // with n = 3, 5 gives 2 and -1 gives 2 as well.
        const int start = ((stored % n) + n) % n;
        const std::string avoid = trimLower(avoidHost);
        if (avoid.empty()) {
            positions[key] = start + 1;
            return candidates[start];
        }
        for (int i = 0; i < n; ++i) {
            const int idx = (start + i) % n;
            if (toLowerAscii(hostOnlyFromCandidate(candidates[idx])) != avoid) {
                positions[key] = idx + 1;
                return candidates[idx];
            }
        }
        // Reached when all candidates have the host to avoid, perhaps with different ports; the
        // turn then goes on as if nothing were avoided.
        positions[key] = start + 1;
        return candidates[start];
    };

    // The assignments are kept by node name: a name the list holds more than once cannot say which
    // of its nodes an assignment belongs to, and one node's would move the other at the next
    // rewrite (found by fuzzing). Such nodes keep their servers.
    std::map<std::string, int> nameCounts;
    for (const YAML::Node &entry : *proxies)
        if (entry.IsMap())
            ++nameCounts[trimAsciiWhitespace(scalarText(child(entry, "name")).value_or(""))];
    const auto filter = normalisedProtocols(protocols);
    Edits edits(text, root);
    std::size_t index = 0;
    for (YAML::Node entry : *proxies) {
        // Taken before the skips, to match the positions collectEndpoints counts.
        const std::size_t position = index++;
        if (!entry.IsMap() || !admitted(filter, entry))
            continue;
        const bool flow = isFlow(*proxies) || isFlow(entry);
        const auto sni = scalarText(child(entry, "sni"));
        const auto server = stringValue(child(entry, "server"));
        const std::string name = trimAsciiWhitespace(scalarText(child(entry, "name")).value_or(""));
        // Without a name that is unique in the list there is no key to store the assignment under.
        if (!server || server->empty() || name.empty() || nameCounts[name] > 1)
            continue;
        if (targetProxyNames && !targetProxyNames->count(name))
            continue;

        const std::string host = hostOnlyFromCandidate(*server);
        const auto storedColon = lastHostPortColon(*server);
        // Keeps a port written inside the server: "host:443" leaves "443" here, to be joined to a
        // candidate that brings none.
        const std::string storedPort = storedColon ? server->substr(*storedColon + 1) : std::string();

        const std::string bound = trimLower(lookup(bindings, name));
        const auto key = inferKeyFromCurrent(host, sni, bound, name);
        if (!key)
            continue;
        // Remembered before the server changes, so the next call finds the domain although the
        // server then shows an address.
        bindings[name] = *key;
        const auto *candidates = pool.find(*key);
        if (!candidates || candidates->empty())
            continue;

        std::optional<std::string> chosen;
        // A forced rotation skips the stable choice, and the round robin then moves the node off
        // its current host where it can.
        if (!forceRotatePool)
            chosen = stableCandidateForNode(name, host, *candidates);
        if (!chosen)
            chosen = pickRoundRobin(*key, *candidates, host);
        if (trimAsciiWhitespace(*chosen).empty())
            continue;
        // Stored without port or brackets, the form in which it is compared next time.
        assignedHosts[name] = hostOnlyFromCandidate(*chosen);

        const auto chosenColon = lastHostPortColon(*chosen);
        const bool hasPort = chosenColon.has_value();
        YAML::Node port = child(entry, "port");
        const bool portPresent = present(port);
        std::string newServer;
        // With a port key, the candidate's port goes there and the server gets the host alone:
        // "x:8443" becomes server x and port 8443. A candidate without a port leaves the port key
        // as it is.
        if (portPresent)
            newServer = hasPort ? hostOnlyFromCandidate(*chosen) : *chosen;
        else
            newServer = !storedPort.empty() && !hasPort ? joinHostPort(*chosen, storedPort) : *chosen;
        if (trimAsciiWhitespace(newServer).empty())
            continue;
        // An equal server is no edit, so a document already up to date comes back unchanged.
        if (newServer != *server) {
            edits.setString(entry, "server", newServer, flow);
            if (written)
                written->insert_or_assign(position, newServer);
        }
        if (hasPort && portPresent) {
            const std::string digits = chosen->substr(*chosenColon + 1);
            std::string newPortText = digits;
            try {
                // Compared as a number's text, so a candidate port of "0443" does not count as a
                // change from 443.
                newPortText = std::to_string(std::stoll(digits));
            } catch (const std::exception &) {
            }
            if (port.IsScalar() && port.Scalar() != newPortText)
                edits.setPort(entry, digits, flow);
        }
    }
    // Nothing was written: the endpoints are the document's own.
    if (written && edits.refused())
        written->clear();
    // Applies the queued changes to the tree as well, which lets the caller collect the new
    // endpoints from `root` without parsing again.
    return edits.result(text);
}

} // namespace

// Throws AppError when the text is not valid YAML; a document without clones comes back unchanged.
std::string stripDdnsProxyClones(const std::string &text)
{
    return stripClonesParsed(text, parse(text));
}

std::string replaceProxyServerByMap(const std::string &text, bool forceRotatePool, const TextMap &ddnsDomainMap,
                                    std::map<std::string, std::string> &assignedHosts,
                                    std::map<std::string, std::string> &bindings,
                                    std::map<std::string, int> &positions, const std::vector<std::string> &protocols,
                                    const std::optional<std::set<std::string>> &targetProxyNames)
{
    // With an empty map the text is not parsed, so invalid YAML passes through without an
    // exception.
    if (ddnsDomainMap.empty())
        return text;
    return replaceByMapParsed(text, parse(text), forceRotatePool, ddnsDomainMap, assignedHosts, bindings, positions,
                              protocols, targetProxyNames);
}

namespace {
// Shared body of the two public functions below. A null `changed` means that no report is wanted,
// and both endpoint collections are skipped.
std::string applyDdnsDomainMap(const std::string &text, const TextMap &ddnsDomainMap,
                               std::map<std::string, std::string> &assignedHosts,
                               std::map<std::string, std::string> &bindings, std::map<std::string, int> &positions,
                               const std::vector<std::string> &protocols, bool forceRotatePool,
                               const std::optional<std::set<std::string>> &targetProxyNames,
                               std::vector<std::string> *changed)
{
    YAML::Node root = parse(text);
    // Has to be taken here: the rewrite further down edits this tree in place. As the clones are
    // still in it, removed clones are reported as changed names.
    const Endpoints before = changed ? collectEndpoints(root) : Endpoints();
    std::string stripped = stripClonesParsed(text, root);
    // A document without clones is still the parsed one: no second parse.
    if (stripped != text && (changed || !ddnsDomainMap.empty()))
        root = parse(stripped);
    WrittenServers written;
    // Without domains only the clone removal takes effect, and the three state maps are left
    // untouched.
    std::string out = ddnsDomainMap.empty()
                          ? std::move(stripped)
                          : replaceByMapParsed(stripped, root, forceRotatePool, ddnsDomainMap, assignedHosts, bindings,
                                               positions, protocols, targetProxyNames, &written);
    if (changed) {
        *changed = changedNames(before, collectEndpoints(root, &written));
    }
    return out;
}
} // namespace

std::string applyDdnsDomainMapToProxies(const std::string &text, const TextMap &ddnsDomainMap,
                                        std::map<std::string, std::string> &assignedHosts,
                                        std::map<std::string, std::string> &bindings,
                                        std::map<std::string, int> &positions, const std::vector<std::string> &protocols,
                                        bool forceRotatePool, const std::optional<std::set<std::string>> &targetProxyNames)
{
    return applyDdnsDomainMap(text, ddnsDomainMap, assignedHosts, bindings, positions, protocols, forceRotatePool,
                              targetProxyNames, nullptr);
}

// Costs more than the plain variant above, since the endpoints are gathered twice and compared.
DdnsRewrite applyDdnsDomainMapReportingChanges(const std::string &text, const TextMap &ddnsDomainMap,
                                               std::map<std::string, std::string> &assignedHosts,
                                               std::map<std::string, std::string> &bindings,
                                               std::map<std::string, int> &positions,
                                               const std::vector<std::string> &protocols, bool forceRotatePool,
                                               const std::optional<std::set<std::string>> &targetProxyNames)
{
    DdnsRewrite result;
    result.text = applyDdnsDomainMap(text, ddnsDomainMap, assignedHosts, bindings, positions, protocols,
                                     forceRotatePool, targetProxyNames, &result.changedNames);
    return result;
}

// Tells whether an admitted proxy already has one of the mapped candidates as its server. Ports
// and case are ignored, and the domain keys themselves are not looked at.
bool hasEffectiveDdnsProxyServer(const std::string &text, const TextMap &ddnsDomainMap,
                                 const std::vector<std::string> &protocols)
{
    if (ddnsDomainMap.empty())
        return false;
    YAML::Node root = parse(text);
    auto proxies = proxiesOf(root);
    if (!proxies)
        return false;
    std::set<std::string> hosts;
    for (const auto &[key, value] : ddnsDomainMap)
        for (const auto &candidate : parseDdnsIpCandidates(value))
            hosts.insert(toLowerAscii(hostOnlyFromCandidate(candidate)));
    // A candidate that reduces to an empty host is no address to look for.
    hosts.erase("");
    if (hosts.empty())
        return false;
    const auto filter = normalisedProtocols(protocols);
    for (const auto &entry : *proxies) {
        if (!entry.IsMap() || !admitted(filter, entry))
            continue;
        const std::string server = trimAsciiWhitespace(scalarText(child(entry, "server")).value_or(""));
        if (!server.empty() && hosts.count(toLowerAscii(hostOnlyFromCandidate(server))))
            return true;
    }
    return false;
}

// Unlike the rewrite functions this one does not throw: text that cannot be read yields an empty
// list, the same as a document without proxies.
std::vector<std::pair<std::string, std::string>> proxyEndpointsFromProxiesYaml(const std::string &text)
{
    if (trimAsciiWhitespace(text).empty())
        return {};
    try {
        // The events alone, unless an alias stands where the endpoints are read.
        if (auto scanned = ProxyEndpointScanner::scan(text))
            return std::move(*scanned);
    } catch (...) {
        return {};
    }
    // Reached when the scan gave no answer because of an alias; building the tree resolves it, at
    // the price of the memory the scan saves.
    return proxyEndpointsFromYamlTree(text);
}

// Loads with the library directly, as the catch below takes its exceptions as they are.
std::vector<std::pair<std::string, std::string>> proxyEndpointsFromYamlTree(const std::string &text)
{
    try {
        return collectEndpoints(YAML::Load(text));
    } catch (...) {
        return {};
    }
}

ProxyEndpointMap proxyEndpointMapFromProxiesYaml(const std::string &text)
{
    auto endpoints = proxyEndpointsFromProxiesYaml(text);
    ProxyEndpointMap map;
    map.reserve(endpoints.size());
    // The strings are moved out of the local list, which is not read again.
    for (auto &[name, endpoint] : endpoints)
        map.insert_or_assign(std::move(name), std::move(endpoint));
    return map;
}

// Since unreadable text counts as having no endpoints, an invalid `after` reports all names found
// in `before`, and the other way round.
std::vector<std::string> changedProxyNamesFromProxiesYaml(const std::string &before, const std::string &after)
{
    return changedNames(proxyEndpointsFromProxiesYaml(before), proxyEndpointsFromProxiesYaml(after));
}

std::vector<Group> enrichGroupsYamlServerFallbackOnly(std::vector<Group> groups,
                                                      const std::vector<std::pair<std::string, std::string>> &endpoints)
{
    if (endpoints.empty())
        return groups;
    // The first endpoint of a repeated name, as before.
    ProxyEndpointMap map;
    for (const auto &[name, endpoint] : endpoints)
        map.try_emplace(name, endpoint);
    // Runs on the function's own copy of the groups, so the caller's groups change only if it
    // takes the returned value.
    fillMissingServers(groups, map);
    return groups;
}

// Fills in a server only where a member has none or a blank one; a server already there is not
// overwritten, even when the endpoint differs.
void fillMissingServers(std::vector<Group> &groups, const ProxyEndpointMap &endpoints)
{
    if (endpoints.empty())
        return;
    for (auto &group : groups) {
        for (std::size_t i = 0; i < group.all.size(); ++i) {
            const Proxy &proxy = group.all[i];
            if (!trimAsciiWhitespace(proxy.server.value_or("")).empty())
                continue;
            auto it = endpoints.find(proxy.name);
            // edit() is called only when there is something to write, so groups that need no
            // filling are not touched.
            if (it != endpoints.end() && !trimAsciiWhitespace(it->second).empty())
                group.all.edit()[i].server = trimAsciiWhitespace(it->second);
        }
    }
}

// Puts the domain in place of the host in each part of a server list, keeping ports and separators
// as written: "a:443 b" with domain x gives "x:443 x". A blank domain returns the input.
std::string replaceEndpointHost(const std::string &server, const std::string &domain)
{
    const std::string d = trimAsciiWhitespace(domain);
    if (d.empty())
        return server;
    // Splits into segments and delimiters: a list separator with the white space around it
    // first, else a run of white space.
    std::string out;
    std::string segment;
    // An empty segment writes nothing, so a leading or doubled separator does not gain a domain.
    auto flush = [&] {
        if (!segment.empty()) {
            const auto colon = lastHostPortColon(segment);
            out += colon ? joinHostPort(d, std::string_view(segment).substr(*colon + 1)) : d;
        }
        segment.clear();
    };
    for (std::size_t i = 0; i < server.size();) {
        std::size_t j = i;
        while (j < server.size() && isSpace(server[j]))
            ++j;
        // The separator is looked for after the white space, so that blanks on both sides of it
        // are copied as one delimiter. The bounds test keeps trailing blanks from asking past the
        // end.
        std::size_t width = j < server.size() ? AddressCandidates::separatorAt(server, j) : 0;
        if (width) {
            std::size_t k = j + width;
            while (k < server.size() && isSpace(server[k]))
                ++k;
            flush();
            out += server.substr(i, k - i);
            i = k;
        } else if (j > i) {
            flush();
            out += server.substr(i, j - i);
            i = j;
        } else {
            // Each of the three branches moves i forward by at least one character, which is what
            // ends the loop.
            segment += server[i];
            ++i;
        }
    }
    // The last segment has no delimiter behind it to trigger the write.
    flush();
    return out;
}

// Works on a copy of the groups and shows, in place of an address, the domain it came from, with
// the port kept.
std::vector<Group> enrichGroupsProxyServerForDisplay(const TextMap &ddnsDomainMap,
                                                     const std::map<std::string, std::string> &bindings,
                                                     const std::vector<Group> &groups,
                                                     const std::vector<std::string> &protocols)
{
    if (ddnsDomainMap.empty())
        return groups;
    TextMap lowered;
    for (const auto &[key, value] : ddnsDomainMap) {
        if (trimAsciiWhitespace(key).empty() || trimAsciiWhitespace(value).empty())
            continue;
        const std::string k = trimLower(key);
        // Of keys equal but for case, the last value wins and the first place is kept, the same
        // rule Pool::put follows, so display and rewrite agree on the candidates.
        auto it = std::find_if(lowered.begin(), lowered.end(), [&](const auto &e) { return e.first == k; });
        if (it != lowered.end())
            it->second = trimAsciiWhitespace(value);
        else
            lowered.emplace_back(k, trimAsciiWhitespace(value));
    }
    const auto filter = normalisedProtocols(protocols);
    // The binding comes first because two domains may share an address, and only the binding tells
    // which one the node was given. Next comes a server that is itself a domain of the map, then
    // the first domain in order that lists the host.
    auto originalDdnsDomain = [&](const std::string &name, const std::string &server) -> std::optional<std::string> {
        if (auto it = bindings.find(name); it != bindings.end()) {
            const std::string bound = trimLower(it->second);
            if (mapFind(lowered, bound))
                return bound;
        }
        const std::string host = toLowerAscii(hostOnlyFromCandidate(server));
        if (mapFind(lowered, host))
            return host;
        for (const auto &[key, value] : lowered)
            if (containsHost(parseDdnsIpCandidates(value), host))
                return key;
        return std::nullopt;
    };
    std::vector<Group> out = groups;
    for (auto &group : out) {
        // Only a member whose shown server changes costs the group a buffer of its own.
        for (std::size_t i = 0; i < group.all.size(); ++i) {
            const Proxy &proxy = group.all[i];
            if (!filter.empty() && !filter.count(trimLower(proxy.type)))
                continue;
            std::string s = trimAsciiWhitespace(proxy.server.value_or(""));
            if (s.empty())
                continue;
            if (!lowered.empty()) {
                if (auto domain = originalDdnsDomain(proxy.name, s))
                    s = replaceEndpointHost(s, *domain);
            }
            // Trimming alone can make the difference, so a server with blanks around it is written
            // back trimmed. `proxy` is not read after edit(), which may give the group a new
            // buffer.
            if (proxy.server != s)
                group.all.edit()[i].server = std::move(s);
        }
    }
    return out;
}

} // namespace ProxyServerRewrite
