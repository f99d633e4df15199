#pragma once

#include <memory>

#include <QTemporaryDir>

#include "common/app_path.h"
#include "common/secure_store.h"
#include "common/profile_cipher.h"

// File locations in a fresh temporary folder (roaming data, temp and downloads below it; the
// executable beside the test binary).
class TempAppPathPlatform : public AppPathPlatform
{
public:
    explicit TempAppPathPlatform(QString root) : m_root(std::move(root)) {}
    std::optional<QString> environment(const char *) const override { return std::nullopt; }
    QString roamingAppDataDir() const override { return m_root + QStringLiteral("/Roaming"); }
    QString systemTempDir() const override { return m_root + QStringLiteral("/Temp"); }
    std::optional<QString> knownDownloadsDir() const override { return m_root + QStringLiteral("/Downloads"); }

private:
    QString m_root;
};

// Installs temporary file locations (above) for the lifetime of the object; the ones installed
// before come back at its end.
class ScopedTempAppPath
{
public:
    ScopedTempAppPath()
        : m_paths(std::make_unique<AppPath>(std::make_shared<TempAppPathPlatform>(m_dir.path())))
    {
        m_previous = setAppPath(m_paths.get());
    }
    ~ScopedTempAppPath() { setAppPath(m_previous); }
    ScopedTempAppPath(const ScopedTempAppPath &) = delete;
    ScopedTempAppPath &operator=(const ScopedTempAppPath &) = delete;

    AppPath &paths() { return *m_paths; }
    QString root() const { return m_dir.path(); }
    QString home() const { return m_paths->homeDirSync(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<AppPath> m_paths;
    AppPath *m_previous = nullptr;
};

// Installs an in-memory secure store (or a given one) for the lifetime of the object; the one
// installed before (a fixture's, when a test nests its own) is in force again afterwards.
class ScopedSecureStore
{
public:
    ScopedSecureStore() { install(store); }
    // The given store, which outlives the object, instead of the in-memory one.
    explicit ScopedSecureStore(SecureStore &given) { install(given); }
    ~ScopedSecureStore()
    {
        setSecureStore(m_previous);
        ProfileCipher::forgetKey();
    }
    ScopedSecureStore(const ScopedSecureStore &) = delete;
    ScopedSecureStore &operator=(const ScopedSecureStore &) = delete;
    InMemorySecureStore store;

private:
    // The derived profile key is cached per process: it must not outlive the store it came from.
    void install(SecureStore &installed)
    {
        m_previous = setSecureStore(&installed);
        ProfileCipher::forgetKey();
    }

    SecureStore *m_previous = nullptr;
};
