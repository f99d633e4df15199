/*
 * Reads settings out of the loaded remote configuration, giving an empty or false answer when none
 * is loaded, and handles the DDNS maps as a group. A rewrite gets copies of the three working maps
 * and later hands its results back to be swapped in; the domain map and the recorded changes take
 * no part in that exchange.
 */
#include "cloud_version_storage.h"

#include <algorithm>

#include "common/background.h"

std::vector<std::string> CloudVersionStorage::replaceNodeDomainProtocols() const
{
    const auto *d = data();
    return d && d->replaceNodeDomainProtocols ? *d->replaceNodeDomainProtocols : std::vector<std::string>{};
}

std::vector<std::string> CloudVersionStorage::nodeNames() const
{
    std::vector<std::string> names;
    const auto *d = data();
    if (!d)
        return names;
    if (d->nodeName03)
        names = *d->nodeName03;
    // A missing or empty name adds nothing: with nodeName03 holding a and b, nodeName01 holding c
    // and nodeName02 empty, the result is a, b, c.
    for (const auto &single : {d->nodeName01, d->nodeName02}) {
        if (single && !single->empty())
            names.push_back(*single);
    }
    return names;
}

bool CloudVersionStorage::hasDdnsState() const
{
    return !ddnsDomainMap.empty() || !ddnsNodeDomainBindings.empty() || !ddnsNodeAssignedHosts.empty() ||
           !ddnsRoundRobinPositions.empty() || !ddnsMapChanges.empty();
}

DdnsWorkingMaps CloudVersionStorage::copyDdnsWorkingMaps() const
{
    return {ddnsNodeAssignedHosts, ddnsNodeDomainBindings, ddnsRoundRobinPositions};
}

void CloudVersionStorage::restoreDdnsWorkingMaps(DdnsWorkingMaps maps)
{
    // The swaps leave the replaced maps in the parameter, from where they can be moved on without
    // a copy.
    std::swap(ddnsNodeAssignedHosts, maps.assignedHosts);
    std::swap(ddnsNodeDomainBindings, maps.bindings);
    std::swap(ddnsRoundRobinPositions, maps.positions);
    discardInBackground(std::move(maps.assignedHosts), std::move(maps.bindings), std::move(maps.positions));
}

void CloudVersionStorage::clearDdnsMaps()
{
    ddnsDomainMap = {};
    ddnsNodeDomainBindings.clear();
    ddnsNodeAssignedHosts.clear();
    ddnsRoundRobinPositions.clear();
    ddnsMapChanges.clear();
}

void CloudVersionStorage::clear()
{
    model.reset();
    clearDdnsMaps();
}

bool CloudVersionStorage::ddnsFeatureEnabled() const
{
    const auto *d = data();
    return d && d->enableDdns;
}
