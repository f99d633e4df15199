// The decoder of the operator's remote configuration: any JSON gives a model or AppError, and a
// loaded model answers the questions the profile side asks of it.
#include "cloud/cloud_version_storage.h"
#include "fuzz_check.h"
#include "models/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Json json = Json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    CloudVersionStorage &storage = CloudVersionStorage::instance();
    try {
        storage.model = fromJson<CloudVersionModel>(json);
    } catch (const AppError &) {
        return 0;
    }
    (void)storage.replaceNodeDomainProtocols();
    (void)storage.nodeNames();
    (void)ddnsFeatureEnabled();
    storage.model.reset();
    return 0;
}
