/*
 * Gives callers the generated digest constant as a string view.
 */
#include "expected_core_digest.h"

#include "generated_core_digest.h"

namespace hub {

std::string_view expected_core_digest()
{
    return kGeneratedCoreDigest;
}

} // namespace hub
