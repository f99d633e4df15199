/*
 * Starts an installer only after three checks in a fixed order: the file opens, its signature is
 * valid, and its signer equals the configured publisher. A failed check throws, so the start is
 * reached only when all three pass.
 */
#include "installer_launcher.h"

#include <QFile>

#include "common/operator_settings.h"

namespace {

class UnsignedOnlyLauncher final : public InstallerLauncher
{
public:
    Signature verify(const QString &) override { return {}; }
    bool start(const QString &) override { return false; }
};

InstallerLauncher *g_launcher = nullptr;

} // namespace

std::shared_ptr<void> InstallerLauncher::holdAgainstWrites(const QString &path)
{
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

InstallerLauncher &installerLauncher()
{
    // Used whenever no replacement is set; passing null to setInstallerLauncher brings it back.
    static UnsignedOnlyLauncher unsignedOnly;
    return g_launcher ? *g_launcher : unsignedOnly;
}

void setInstallerLauncher(InstallerLauncher *replacement)
{
    g_launcher = replacement;
}

bool openDownloadedInstaller(const QString &path)
{
    auto &launcher = installerLauncher();
    // Kept in a local until the function returns, so the handle stays open through both verify and
    // start.
    const auto held = launcher.holdAgainstWrites(path);
    if (!held)
        throw InstallerNotTrusted("the installer cannot be opened: " + path.toStdString());
    const auto signature = launcher.verify(path);
    if (!signature.valid)
        throw InstallerNotTrusted("the installer has no valid signature: " + path.toStdString());
    const std::string publisher = operatorSettings().string("installerPublisher");
    // An empty setting is refused first, because a valid signature with an empty signer would
    // otherwise equal it.
    if (publisher.empty() || signature.signer != publisher)
        throw InstallerNotTrusted("the installer is signed by \"" + signature.signer + "\", not by the publisher");
    return launcher.start(path);
}
