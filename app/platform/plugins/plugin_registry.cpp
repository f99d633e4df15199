/*
 * Walks the fixed plug-in order for a caller's callback and keeps a process-wide list of recorded
 * names. The walk records nothing itself; a name is listed only through recordRegistration.
 */
#include "plugin_registry.h"

namespace PluginRegistry {

namespace {

std::vector<std::string_view> &names()
{
    static std::vector<std::string_view> list;
    return list;
}

} // namespace

void registerPlatformPlugins(const std::function<void(std::string_view name)> &registerOne)
{
    for (std::string_view name : kOrder)
        registerOne(name);
}

const std::vector<std::string_view> &registered()
{
    return names();
}

void recordRegistration(std::string_view name)
{
    // Stores a view, not a copy, so the characters must outlive the list, as the literals in
    // kOrder do. A name recorded twice is listed twice.
    names().push_back(name);
}

} // namespace PluginRegistry
