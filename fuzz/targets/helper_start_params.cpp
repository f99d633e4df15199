// The helper's reader of start bodies. Any body gives the two texts or the reader's error; texts
// it gives are valid UTF-8 and, written back as a JSON object or array, read back equal.
#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "hub/start_params.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    hub::StartParams params;
    try {
        params = hub::readStartParams(fuzzText(data, size));
    } catch (const hub::StartParamsError &) {
        return 0;
    }
    nlohmann::json object{{"path", params.path}, {"arg", params.arg}};
    nlohmann::json array = nlohmann::json::array({params.path, params.arg});
    std::string objectText;
    std::string arrayText;
    try {
        objectText = object.dump();
        arrayText = array.dump(2);
    } catch (const nlohmann::json::type_error &) {
        FUZZ_CHECK(!"a text read from the body is not valid UTF-8");
    }
    FUZZ_CHECK(hub::readStartParams(objectText) == params);
    FUZZ_CHECK(hub::readStartParams(arrayText) == params);
    return 0;
}
