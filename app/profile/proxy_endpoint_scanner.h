#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Reads the endpoints (name -> "server:port") of a document's top-level "proxies" list from the
// parser's events, without building the document's tree: a subscription of tens of thousands of
// proxies held as a tree takes hundreds of megabytes for a few strings per proxy. It reads what
// the tree would give: the first "proxies" key of the root map, the first "name", "server" and
// "port" of each map in it, null values as absent, the first document only.
namespace ProxyEndpointScanner {

using Endpoints = std::vector<std::pair<std::string, std::string>>;

// The endpoint list in the order of first appearance; a repeated name keeps its first place and
// its last endpoint.
class EndpointList
{
public:
    void add(std::string name, std::string endpoint);
    Endpoints take() { return std::move(m_endpoints); }

private:
    Endpoints m_endpoints;
    std::unordered_map<std::string, std::size_t> m_positions;
};

// "server:port", the server alone without a usable port (a whole number above 0), "" without a
// server.
std::string endpointText(std::string_view server, const std::optional<std::string> &port);

// The endpoints, or none when an alias stands where they are read (the tree resolves it). A
// document that is not valid YAML throws the parser's exception, as loading it would.
std::optional<Endpoints> scan(const std::string &text);

} // namespace ProxyEndpointScanner
