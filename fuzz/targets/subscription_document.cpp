// The reader of a subscription document's proxy endpoints. It never throws, whatever the text; a
// document compared with itself has no changed proxies; stripping clones from a document that has
// none gives the text back byte for byte.
#include "common/app_error.h"
#include "fuzz_check.h"
#include "profile/proxy_server_rewrite.h"

using namespace ProxyServerRewrite;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text = fuzzText(data, size);
    (void)proxyEndpointsFromProxiesYaml(text);
    FUZZ_CHECK(changedProxyNamesFromProxiesYaml(text, text).empty());
    try {
        const std::string stripped = stripDdnsProxyClones(text);
        if (text.find("[DDNS") == std::string::npos)
            FUZZ_CHECK(stripped == text);
    } catch (const AppError &) {
    }
    return 0;
}
