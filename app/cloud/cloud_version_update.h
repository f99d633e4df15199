#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include "models/cloud_version_model.h"

class CloudRequest;
class CloudVersionStorage;

struct CloudVersionUpdateOffer
{
    bool forced = false;
    CloudVersionData data;
};

// What the update download page is opened with.
struct UpdateDownloadPageArgs
{
    QString latestVersion;
    QString currentVersion;
    QStringList releaseNotes;
    QString downloadUrl;
    // Platform name -> address, in order ("Android", "iOS", "macOS").
    std::vector<std::pair<QString, QString>> otherPlatformUrls;
    bool alreadyLatest = false;
    bool forced = false;

    QVariantMap toProperties() const;
};

// What the update dialog shows.
struct UpdateDialogArgs
{
    bool forced = false;
    QString title;
    QString versionLine;
    QStringList releaseNotes;
    QString address;
    UpdateDownloadPageArgs page;

    QVariantMap toProperties() const;
};

// Where the offers are shown: the application's navigator.
class CloudVersionUpdatePresenter
{
public:
    virtual ~CloudVersionUpdatePresenter() = default;
    // A navigator is on screen.
    virtual bool hasContext() = 0;
    // The modal dialog; completes when it closes, with true when its update button closed it.
    virtual QCoro::Task<bool> showDialog(UpdateDialogArgs args) = 0;
    // Pushes the download page (which cannot be left when forced) and waits until it is closed.
    virtual QCoro::Task<void> openDownloadPage(UpdateDownloadPageArgs args) = 0;
};

// Whether the operator's remote configuration offers a newer version, and its presentation: the
// dialog at start-up, the download page from the tools page. Static members only; the one state
// is the dialog-open flag.
class CloudVersionUpdate
{
public:

    static void setPresenter(CloudVersionUpdatePresenter *presenter);
    static bool dialogShowing() { return _dialogShowing; }

    // Start-up: the configuration loaded at start (the one kept in `storage`; none without it); a
    // dialog when it offers an update.
    static QCoro::Task<void> checkAndPrompt(CloudVersionStorage *storage);
    // The tools page: fetches the configuration again through `cloud` (and keeps it in `storage`),
    // then always opens the download page; without a client the stored configuration is shown.
    static QCoro::Task<void> checkFromUser(CloudRequest *cloud, CloudVersionStorage *storage);

    static std::optional<CloudVersionUpdateOffer> evaluateOffer(const CloudVersionData *data, const std::string &current);
    static bool isRemoteNewer(const std::string &current, const std::optional<std::string> &remote);
    static std::string platformDownloadUrl(const CloudVersionData *data);
    static std::vector<std::pair<std::string, std::string>> platformDownloadUrls(const CloudVersionData *data);

    static std::vector<long long> _versionParts(const std::string &text);
    static int _compareParts(const std::vector<long long> &a, const std::vector<long long> &b);
    static std::string _pickWindowsDownloadUrl(const CloudVersionData &data);
    static std::string _pickMacDownloadUrl(const CloudVersionData &data);
    static std::map<std::string, std::string> _parseMacCombinedUrls(const std::string &text);
    static std::string _sanitizeUrlToken(const std::string &text);
    static bool _containsAny(const std::string &text, const std::vector<std::string> &keywords);
    // ARM64-like: this program is an ARM64 build, or PROCESSOR_ARCHITECTURE names ARM64. Tests may
    // pin the answer.
    static bool _isArm64LikeHost();
    static void setArm64HostForTests(std::optional<bool> arm64);

    static QCoro::Task<void> _prompt(bool fromUser, CloudRequest *cloud, CloudVersionStorage *storage);
    static QCoro::Task<void> _showDialog(CloudVersionData data, bool forced, std::string current);
    static UpdateDialogArgs dialogArgs(const CloudVersionData &data, bool forced, const std::string &current);
    static UpdateDownloadPageArgs detailPageArgs(const CloudVersionData *data, bool newer, bool forced,
                                                 const std::string &current);

private:
    static inline bool _dialogShowing = false;
};
