#include "auto_launch.h"

#include <QDir>

#ifdef _WIN32
#include "registry_auto_launch.h"
#include "windows/win_registry_store.h"
#else
#include "file_auto_launch.h"
#endif

std::unique_ptr<AutoLaunch> createPlatformAutoLaunch(const QString &executable)
{
#ifdef _WIN32
    static WinRegistryStore registry;
    // The Run value names the path the way Windows writes it.
    return std::make_unique<RegistryAutoLaunch>(registry, QDir::toNativeSeparators(executable).toStdString());
#else
    return std::make_unique<FileAutoLaunch>(FileAutoLaunch::defaultEntryPath(), executable);
#endif
}
