#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/async_test.h"
#include "cloud/cloud_request.h"
#include "cloud/cloud_toast.h"
#include "remote_config/cloud_version_storage.h"
#include "cloud/login_state.h"
#include "common/preference_file_store.h"
#include "common/preferences.h"
#include "operator_standin.h"
#include "request/request_test_support.h"
#include "support/scoped_global_state.h"
#include "support/standin_cloud_options.h"
#include "support/temp_app_path.h"

// Short real waits: the retry pause and every time-out of the client.
inline CloudTiming shortTiming(Millis receive = Millis(5'000))
{
    CloudTiming timing;
    timing.connectTimeout = Millis(5'000);
    timing.receiveTimeout = receive;
    timing.retryDelay = Millis(10);
    timing.probeConnectTimeout = Millis(5'000);
    timing.probeReceiveTimeout = Millis(5'000);
    return timing;
}

// A fresh cloud client on the operator stand-in (two origins and the mirrors), a private
// preference store, a sign-in state of its own (the client's) and notices of its own, a remote
// configuration storage of its own (the client's), a global state of its own (the client's, and
// installed for the cloud's leaves), and a log capture that every test checks for
// the demo account's secrets.
class CloudFixture : public ::testing::Test
{
protected:
    explicit CloudFixture(int origins = 2, Millis receive = Millis(5'000)) : cloud(origins)
    {
        PreferenceFileStore::resetCache();
        setPreferences(&prefs);
        cloud.start();
        client = makeClient(receive);
    }

    ~CloudFixture() override
    {
        setPreferences(nullptr);
        PreferenceFileStore::resetCache();
        const auto account = cloud.api().account(CloudOperatorApi::kDemoEmail);
        for (const auto &line : log.lines) {
            EXPECT_EQ(line.find(CloudOperatorApi::kDemoPassword), std::string::npos) << line;
            EXPECT_EQ(line.find(account["token"].get<std::string>()), std::string::npos) << line;
            EXPECT_EQ(line.find(account["auth_data"].get<std::string>()), std::string::npos) << line;
        }
    }

    std::unique_ptr<CloudRequest> makeClient(Millis receive = Millis(5'000))
    {
        CloudRequest::Options options = standinCloudOptions(cloud);
        options.timing = shortTiming(receive);
        options.environmentProxy = [this](const QUrl &url) {
            return environmentProxy ? environmentProxy(url) : std::string("DIRECT");
        };
        auto made = std::make_unique<CloudRequest>(options);
        made->setLoginState(&login);
        made->setVersionStorage(&versionStorage);
        made->setGlobal(&global.state);
        return made;
    }

    PreferenceFileStore &store() { return *runTask(prefs.getInstance()); }

    // Stores the demo account's sign-in as the sign-in page does.
    void signInDemo()
    {
        const auto account = cloud.api().account(CloudOperatorApi::kDemoEmail);
        store().setString("token", account["token"].get<std::string>());
        store().setString("authData", account["auth_data"].get<std::string>());
    }

    std::string origin(int i) { return cloud.origin(i).baseUrl(); }

    LogCapture log;
    ScopedTempAppPath env;
    ScopedSecureStore secrets;
    Preferences prefs{env.paths()};
    CloudOperatorStandin cloud;
    std::function<std::string(const QUrl &)> environmentProxy;
    // Before the client: it outlives every client that reads it.
    LoginState login;
    CloudToast toast;
    CloudVersionStorage versionStorage;
    ScopedGlobalState global;
    std::unique_ptr<CloudRequest> client;
};

// The failure a task ended with.
template<typename T>
std::exception_ptr failureOf(QCoro::Task<T> &&task)
{
    try {
        runTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}
