#include "controller/external_controller_secret.h"

#include "common/app_error.h"
#include "common/common_print.h"
#include "common/private_files.h"
#include "common/secure_store.h"

namespace ExternalControllerSecret {

std::string get()
{
    static const std::string thisRun = PrivateFiles::randomHex(32).toStdString();
    try {
        if (auto stored = secureStore().read(kItem); stored && !stored->empty())
            return *stored;
        // Absent: create it. A store that could not be read never gets a new value written.
        const std::string created = PrivateFiles::randomHex(32).toStdString();
        secureStore().write(kItem, created);
        return created;
    } catch (...) {
        commonPrint().log("External controller secret unavailable from the secure store; using one for this run: " +
                          describeException(std::current_exception()));
        return thisRun;
    }
}

} // namespace ExternalControllerSecret
