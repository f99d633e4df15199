#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <variant>

#include <QString>

#include <qcoro/qcorotask.h>

#include "app_path_platform.h"

// Names every file and folder the application reads or writes, and moves data that older
// versions left elsewhere into the current layout the first time a location is asked for.
// Getters that need a base folder are tasks; a base folder that could not be determined makes them
// fail with its error. Only the base folders are created here; writers create the rest.
class AppPath
{
public:
    // Seeds the hashed names of the profile store; also the name of the app's own folders.
    static constexpr const char *kApplicationId = "com.quillmark.orvane";
    static constexpr const char *kPreferencesFileName = "shared_preferences.json";

    explicit AppPath(std::shared_ptr<AppPathPlatform> platform = std::make_shared<AppPathPlatform>());

    QCoro::Task<QString> homeDirPath();
    QCoro::Task<QString> configFilePath();
    QCoro::Task<QString> databasePath();
    QCoro::Task<QString> scriptsDirPath();
    QCoro::Task<QString> getScriptPath(QString id);
    QCoro::Task<QString> profilesPath();
    QCoro::Task<QString> profileStoreRootPath();
    QCoro::Task<QString> profileStorageDirPath();
    QCoro::Task<QString> getProfilePath(QString id);
    QCoro::Task<QString> getProvidersRootPath();
    QCoro::Task<QString> getProvidersDirPath(QString id);
    // A private folder (0700) of the application for temporary files that may hold credentials
    // (plain profile copies, validation files); never the shared system temporary folder.
    QCoro::Task<QString> tempPath();
    // A fresh, unused path inside tempPath (random name; create it with PrivateFiles).
    QCoro::Task<QString> tempFilePath();
    QCoro::Task<QString> updatePackagesDirPath();
    QCoro::Task<QString> sharedPreferencesPath();
    QCoro::Task<QString> downloadDirPath();

    QString executableDirPath() const;
    static QString executableExtension();
    QString bundledCorePath() const;
    QString helperPath() const;

    // The home folder without waiting (the preference store sanitises before anything is async).
    // Throws when it cannot be determined.
    QString homeDirSync() const;

    // The running executable's full path; throws AppError("Unable to resolve application
    // executable path") when neither source gives one.
    QString safeResolvedExecutable() const;
    // USERPROFILE, then "Downloads"; nothing when USERPROFILE is missing or empty.
    std::optional<QString> _desktopDownloadsDirectorySync() const;
    static QString _normalizeWindowsUnc(const QString &path);
    // 32 lower-case hex digits of the MD5 of the UTF-8 text.
    static QString hashedName(const QString &seed);
    // A profile id reduced to its base name without extension (either separator).
    static QString profileBaseName(const QString &id);

    const AppPathPlatform &platform() const { return *m_platform; }

private:
    using Base = std::variant<QString, std::exception_ptr>;
    static QString take(const Base &base);
    QCoro::Task<QString> hashedStoreChild(QString name);
    QCoro::Task<void> _deleteLegacyProfilesDirIfEmpty();

    std::shared_ptr<AppPathPlatform> m_platform;
    Base m_home;
    Base m_temp;
    Base m_downloads;
};

// The run's file locations: the application services install theirs for their life (tests
// install their own); throws when none are installed.
AppPath &appPath();
// Installs an instance (nullptr removes it) and returns the one it replaces. The caller keeps
// ownership.
AppPath *setAppPath(AppPath *paths);
