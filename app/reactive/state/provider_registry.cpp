/*
 * Holds the one shared registry, constructed on the first instance() call.
 */
#include "state/provider_registry.h"

namespace state {

ProviderRegistry &ProviderRegistry::instance()
{
    static ProviderRegistry registry;
    return registry;
}

} // namespace state
