#pragma once

#include <optional>
#include <string>

#include "models/record_hash.h"
#include "models/record_text.h"

// One step of resolving a selection through nested groups: the name reached, whether the name
// went through the group lookup, and the test URL that applies to it.
struct SelectedProxyState
{
    std::string proxyName;
    bool group = false;
    std::optional<std::string> testUrl;

    bool operator==(const SelectedProxyState &) const = default;

    SelectedProxyState copyWith(std::optional<std::string> proxyName_, std::optional<bool> group_ = {},
                                std::optional<std::optional<std::string>> testUrl_ = {}) const
    {
        return {proxyName_ ? *proxyName_ : proxyName, group_ ? *group_ : group, testUrl_ ? *testUrl_ : testUrl};
    }
};

inline std::string toString(const SelectedProxyState &s)
{
    return "SelectedProxyState(proxyName: " + s.proxyName + ", group: " + RecordText::of(s.group) +
           ", testUrl: " + RecordText::of(s.testUrl) + ")";
}

template<>
struct std::hash<SelectedProxyState>
{
    std::size_t operator()(const SelectedProxyState &s) const noexcept { return RecordHash::of(s.proxyName, s.group, s.testUrl); }
};
