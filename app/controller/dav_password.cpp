#include "controller/dav_password.h"

#include "common/app_error.h"
#include "common/common_print.h"
#include "common/secure_store.h"
#include "models/config.h"

namespace DavPassword {

void store(const Config &config)
{
    try {
        // A cleared password (or a removed account) is cleared in the store too: otherwise the
        // next load would fill the old one back in.
        if (!config.davProps || config.davProps->password.empty())
            secureStore().remove(DAVProps::kPasswordItem);
        else
            secureStore().write(DAVProps::kPasswordItem, config.davProps->password);
    } catch (...) {
        commonPrint().log("Storing the WebDAV password failed: " + describeException(std::current_exception()));
    }
}

void fill(Config &config)
{
    if (!config.davProps || !config.davProps->password.empty())
        return;
    try {
        if (auto stored = secureStore().read(DAVProps::kPasswordItem))
            config.davProps->password = *stored;
    } catch (...) {
        commonPrint().log("Reading the WebDAV password failed: " + describeException(std::current_exception()));
    }
}

} // namespace DavPassword
