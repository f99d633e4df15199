/*
 * Gives each owner kind a fixed text for display, with foreign for a value outside the enum.
 */
#include "request/helper_listener_owner.h"

namespace HelperListener {

const char *ownerName(Owner owner)
{
    switch (owner) {
    case Owner::none:
        return "none";
    case Owner::helper:
        return "helper";
    case Owner::foreign:
        return "foreign";
    }
    return "foreign";
}

} // namespace HelperListener
