// The "subscription-userinfo" header parser: any text gives four figures, and figures written back
// in the header's own form read back equal.
#include "fuzz_check.h"
#include "models/subscription_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const SubscriptionInfo info = SubscriptionInfo::formHString(fuzzText(data, size));
    const std::string written = "upload=" + std::to_string(info.upload) + "; download=" + std::to_string(info.download)
                                + "; total=" + std::to_string(info.total) + "; expire=" + std::to_string(info.expire);
    FUZZ_CHECK(SubscriptionInfo::formHString(written) == info);
    return 0;
}
