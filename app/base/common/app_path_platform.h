#pragma once

#include <optional>

#include <QString>

// What the file locations need of the operating system. On Windows these are the known folders,
// the version resource and GetModuleFileNameW; on this machine the Windows rule applies wherever
// the environment variable that rule names is set, and the XDG folders otherwise.
class AppPathPlatform
{
public:
    virtual ~AppPathPlatform() = default;

    // A non-empty environment variable, or nothing.
    virtual std::optional<QString> environment(const char *name) const;
    // The user's roaming application-data folder (APPDATA; XDG data home otherwise). Throws
    // AppError when it cannot be determined.
    virtual QString roamingAppDataDir() const;
    // The user's local (non-roaming) application-data folder (LOCALAPPDATA; XDG data home
    // otherwise) and the user's profile folder (USERPROFILE; the home folder otherwise).
    virtual QString localAppDataDir() const;
    virtual QString userProfileDir() const;
    // The system's temporary folder, without a trailing separator.
    virtual QString systemTempDir() const;
    // The platform's known Downloads folder, or nothing.
    virtual std::optional<QString> knownDownloadsDir() const;
    // Company and product names of the host executable's version resource (empty when missing).
    virtual QString companyName() const;
    virtual QString productName() const;
    // The toolkit's resolved path of the running executable (may be empty), and the operating
    // system's file name of the process's executable module (nothing when it gives no answer).
    virtual QString resolvedExecutable() const;
    virtual std::optional<QString> moduleFileName() const;
};
