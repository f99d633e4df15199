#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QSignalSpy>
#include <QUrl>

#include "cloud/cloud_links.h"
#include "cloud/cloud_logout.h"
#include "cloud/cloud_toast.h"
#include "cloud_test_support.h"
#include "common/completer.h"
#include "common/operator_settings.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "screen_services/screen_services.h"
#include "support/controller_wiring.h"
#include "support/payment_window.h"

// The cloud client on the operator stand-in with English texts and the stand-in's invite code as
// the default one (the stand-in knows only its own codes). The pages built meanwhile (by a test or
// by a scene) take the fixture's sign-in state, notices, remote configuration and cloud client as
// the running program's.
class CloudScreensFixture : public CloudFixture
{
protected:
    CloudScreensFixture(int origins = 2, Millis receive = Millis(5'000)) : CloudFixture(origins, receive)
    {
        AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
        client->baseUrl = origin(0);
        m_inviteCode = operatorSettings().string("defaultInviteCode");
        operatorSettings().set("defaultInviteCode", CloudOperatorApi::kDemoInviteCode);
        ScreenServices services;
        services.loginState = &login;
        services.cloudToast = &toast;
        services.cloudVersionStorage = &versionStorage;
        services.cloudRequest = client.get();
        services.packageInfo = &global.state.packageInfo;
        ScreenServices::install(services);
    }
    ~CloudScreensFixture() override
    {
        ScreenServices::install(std::nullopt);
        operatorSettings().set("defaultInviteCode", m_inviteCode);
    }

    // Requests of one API path on every origin.
    int hits(const std::string &path)
    {
        int count = 0;
        for (int i = 0; i < cloud.originCount(); ++i)
            count += cloud.origin(i).hitCount(path);
        return count;
    }
    std::string notice() const { return toast.text().toStdString(); }

    // The pages' services hand on a controller over these file locations (the update download
    // saves into them), as the running program's do.
    void useController(AppPath &paths)
    {
        controller = pathsOnlyController(paths);
        ScreenServices services = ScreenServices::of(nullptr);
        services.controller = controller.get();
        ScreenServices::install(services);
    }

    static const AppLocalizations &texts() { return appLocalizations(); }

    std::unique_ptr<AppController> controller;

private:
    std::string m_inviteCode;
};

// A canned JSON answer of the stand-in.
inline StandinResponse jsonResponse(int status, std::string body)
{
    StandinResponse response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = "application/json";
    return response;
}

// A logout environment whose proxy stop can be held open.
class HeldLogoutEnvironment final : public CloudLogoutEnvironment
{
public:
    bool controllerAttached() override { return true; }
    bool isStart() override { return started; }
    QCoro::Task<void> stopProxying() override
    {
        const Future<void> release = released.future();
        co_await release;
        started = false;
    }
    std::vector<std::int64_t> profileIds() override { return {}; }
    void clearProfiles() override {}
    void clearCurrentProfileId() override {}
    void showFirstPage() override {}
    void clearEffect(std::int64_t) override {}
    void popToFirstRoute() override {}

    bool started = true;
    Completer<void> released;
};

// Records the links handed to the browser (each opens).
class RecordingLauncher final : public UrlLauncher
{
public:
    QCoro::Task<bool> canLaunch(QUrl, UrlLaunchMode) override { co_return true; }
    QCoro::Task<bool> launch(QUrl url, UrlLaunchMode) override
    {
        launched.push_back(url);
        co_return true;
    }
    std::vector<QUrl> launched;
};
