#pragma once

#include <memory>
#include <string>

#include <QString>

// Verifying and starting a downloaded installer. The installer is started only when it carries a
// valid signature whose signer is the operator's publisher (the setting "installerPublisher"),
// and the file stays open against writes from the check until the start has returned, so what
// was checked is what starts. Anything else fails closed.
class InstallerLauncher
{
public:
    struct Signature
    {
        bool valid = false;
        std::string signer;
    };

    virtual ~InstallerLauncher() = default;
    // Opens the file so that nobody can write to it while the handle lives; null when it cannot.
    // By default a plain read-only open, all this machine offers.
    virtual std::shared_ptr<void> holdAgainstWrites(const QString &path);
    virtual Signature verify(const QString &path) = 0;
    // The system's default action for the file, the path as one argument, no shell in between;
    // true when the system reports the program started.
    virtual bool start(const QString &path) = 0;
};

// The launcher of this machine: it has no code-signature verification, so every file counts as
// unsigned and nothing is ever started. Tests may install another (the caller keeps ownership).
InstallerLauncher &installerLauncher();
void setInstallerLauncher(InstallerLauncher *replacement);

// Why an installer was not started.
class InstallerNotTrusted : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Verifies and starts; throws InstallerNotTrusted when the signature or the signer does not pass.
bool openDownloadedInstaller(const QString &path);
