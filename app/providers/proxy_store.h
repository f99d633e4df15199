#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "enum/enums.h"
#include "models/compute_groups_state.h"
#include "models/core_messages.h"
#include "models/group.h"

// The groups, the measured delays and the providers shown, as the controller and the DDNS
// rewrite read and change them. The provider container implements it with the group providers
// of the same names.
class ProxyStore
{
public:
    virtual ~ProxyStore() = default;

    virtual std::vector<Group> groups() const = 0;
    virtual void setGroups(std::vector<Group> groups) = 0;
    // The groups shown for the current outbound mode.
    virtual std::vector<Group> currentGroups() const = 0;
    // Test URL -> proxy name -> latency in milliseconds (none: not measured).
    virtual DelayMap delayMap() const = 0;
    virtual void setDelay(const Delay &delay) = 0;
    // Several results at once, told to watchers once.
    virtual void setDelays(const std::vector<Delay> &delays) = 0;
    // Empties the measured-delay table.
    virtual void clearDelays() = 0;
    // Removes these proxy names from the delays of every test address.
    virtual void removeDelayNames(const std::set<std::string> &names) = 0;
    // Raises the re-sort counter; gives the value before.
    virtual std::int64_t addSortNum() = 0;
    virtual ProxiesSortType proxiesSortType() const = 0;
    virtual int proxiesColumns() const = 0;
    virtual void setProviders(std::vector<ExternalProvider> providers) = 0;
    // Replaces the entry of the same name; none, or a name not in the list, changes nothing.
    virtual void setProvider(const std::optional<ExternalProvider> &provider) = 0;
};
