#include "private_file_removal.h"

#include "common/background.h"
#include "common/private_files.h"

namespace PrivateFiles {

QCoro::Task<void> removeInBackground(QString path)
{
    // Built in its own statement before it is awaited (g++ 12 and temporaries inside a co_await
    // expression, see common/background.h).
    auto removing = runInBackground([path] {
        safeDelete(path);
        return true;
    });
    co_await std::move(removing);
}

} // namespace PrivateFiles
