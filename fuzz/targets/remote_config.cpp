// The decoder of the operator's remote configuration. The first byte picks what the rest is:
//   0: a mirror's answer as it arrives (plain JSON or the cipher text, in any wrapping);
//   1: the plain text the operator enciphers (AES-128-ECB under the configuration key) before
//      publishing it; the second byte picks the wrapping (bare, in a JSON string, led by a byte
//      order mark and white space).
// Properties: any answer gives a model or AppError, and a loaded model answers the questions the
// profile side asks of it; a configuration reads the same enciphered as in the clear.
#include "cloud/version_response.h"
#include "fuzz_check.h"
#include "models/json_reader.h"
#include "remote_config/cloud_version_storage.h"
#include "standin_crypto.h"

namespace {

const std::string kKey = "0123456789abcdef";

std::optional<CloudVersionModel> decoded(const std::string &body)
{
    try {
        return decodeVersionResponse(QByteArray::fromStdString(body), kKey);
    } catch (const AppError &) {
        return std::nullopt;
    }
}

void load(const std::optional<CloudVersionModel> &model)
{
    if (!model)
        return;
    CloudVersionStorage storage;
    storage.model = model;
    (void)storage.replaceNodeDomainProtocols();
    (void)storage.nodeNames();
    (void)storage.ddnsFeatureEnabled();
}

void enciphered(std::uint8_t wrapping, const std::string &plain)
{
    std::string sealed = standinEncryptVersionConfig(plain, kKey);
    switch (wrapping % 3) {
    case 1:
        sealed = Json(sealed).dump();
        break;
    case 2:
        sealed = "\xEF\xBB\xBF \n" + sealed + "\r\n";
        break;
    default:
        break;
    }
    const auto model = decoded(sealed);
    load(model);
    const Json opened = Json::parse(plain, nullptr, false);
    if (!opened.is_discarded() && opened.is_object())
        FUZZ_CHECK(model == decoded(plain));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0)
        load(decoded(fuzzText(data + 1, size - 1)));
    else if (size >= 2)
        enciphered(data[1], fuzzText(data + 2, size - 2));
    return 0;
}
