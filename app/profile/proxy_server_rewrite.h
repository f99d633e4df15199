#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "models/group.h"
#include "models/json_reader.h"

// Rewriting of the proxy servers of a subscription document from the operator's DDNS data. Every
// function works on the document text and changes only the nodes it rewrites: the rest of the
// text (comments, order, quoting, layout) comes back byte for byte. A document that is not valid
// YAML makes the rewriting functions throw AppError with the parser's text.
namespace ProxyServerRewrite {

// Node names put in turn into the proxies that have an "sni" different from their "server".
std::string replaceAllProxyServer(const std::string &text, const std::vector<std::string> &nodeNames,
                                  const std::vector<std::string> &protocols);

// stripDdnsProxyClones, then replaceProxyServerByMap. The three working maps are updated in place.
std::string applyDdnsDomainMapToProxies(const std::string &text, const TextMap &ddnsDomainMap,
                                        std::map<std::string, std::string> &ddnsNodeAssignedHosts,
                                        std::map<std::string, std::string> &ddnsNodeDomainBindings,
                                        std::map<std::string, int> &ddnsRoundRobinPositions,
                                        const std::vector<std::string> &protocols, bool forceRotatePool = false,
                                        const std::optional<std::set<std::string>> &targetProxyNames = std::nullopt);

// The same rewrite, with the names changedProxyNamesFromProxiesYaml(text, result.text) gives,
// found from the one parse the rewrite makes (a profile of thousands of proxies is not parsed
// three times).
struct DdnsRewrite
{
    std::string text;
    std::vector<std::string> changedNames;
};
DdnsRewrite applyDdnsDomainMapReportingChanges(const std::string &text, const TextMap &ddnsDomainMap,
                                               std::map<std::string, std::string> &ddnsNodeAssignedHosts,
                                               std::map<std::string, std::string> &ddnsNodeDomainBindings,
                                               std::map<std::string, int> &ddnsRoundRobinPositions,
                                               const std::vector<std::string> &protocols, bool forceRotatePool = false,
                                               const std::optional<std::set<std::string>> &targetProxyNames =
                                                   std::nullopt);

std::string replaceProxyServerByMap(const std::string &text, bool forceRotatePool, const TextMap &ddnsDomainMap,
                                    std::map<std::string, std::string> &ddnsNodeAssignedHosts,
                                    std::map<std::string, std::string> &ddnsNodeDomainBindings,
                                    std::map<std::string, int> &ddnsRoundRobinPositions,
                                    const std::vector<std::string> &protocols,
                                    const std::optional<std::set<std::string>> &targetProxyNames);

// Removes the proxies named after another proxy of the document with " [DDNS]" or " [DDNS ...]"
// appended, and their names from every group.
std::string stripDdnsProxyClones(const std::string &text);

bool hasEffectiveDdnsProxyServer(const std::string &text, const TextMap &ddnsDomainMap,
                                 const std::vector<std::string> &protocols);

// Proxy name -> "server:port" (or the server alone). Never throws: a document that is not valid
// YAML gives none. Read from the parser's events, without the document's tree.
std::vector<std::pair<std::string, std::string>> proxyEndpointsFromProxiesYaml(const std::string &text);
// The same read from the whole document's tree: where an alias stands in the proxies' list, and
// for the tests that hold both readings side by side.
std::vector<std::pair<std::string, std::string>> proxyEndpointsFromYamlTree(const std::string &text);

// Names whose endpoint is new or changed (in the later document's order), then names that are gone.
std::vector<std::string> changedProxyNamesFromProxiesYaml(const std::string &before, const std::string &after);

// The same as a map from name to endpoint (a repeated name keeps its last endpoint).
using ProxyEndpointMap = std::unordered_map<std::string, std::string>;
ProxyEndpointMap proxyEndpointMapFromProxiesYaml(const std::string &text);

// Fills in the server of every proxy the core reported without one.
std::vector<Group> enrichGroupsYamlServerFallbackOnly(std::vector<Group> groups,
                                                      const std::vector<std::pair<std::string, std::string>> &endpoints);
void fillMissingServers(std::vector<Group> &groups, const ProxyEndpointMap &endpoints);

std::vector<Group> enrichGroupsProxyServerForDisplay(const TextMap &ddnsDomainMap,
                                                     const std::map<std::string, std::string> &ddnsNodeDomainBindings,
                                                     const std::vector<Group> &groups,
                                                     const std::vector<std::string> &protocols);

// Address helpers, exposed for their tables of cases.
std::optional<std::size_t> lastHostPortColon(const std::string &text);
std::vector<std::string> parseDdnsIpCandidates(const std::string &value);
std::string stripJsonQuotes(const std::string &text);
// The host of "host", "host:port" or "[IPv6]:port" (an IPv6 literal loses its brackets).
std::string hostOnlyFromCandidate(const std::string &candidate);
// "host:port"; a bare IPv6 literal gets its brackets first. No port: the host alone.
std::string joinHostPort(const std::string &host, std::string_view port);
std::string replaceEndpointHost(const std::string &server, const std::string &domain);

} // namespace ProxyServerRewrite
