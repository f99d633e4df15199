// What the application services own and install as the process's for their life: the HTTP layer,
// the helper's ping on it and the secrets' store. Nothing of them is left once they are gone, so no
// leaf can reach a run that has ended.
#include <gtest/gtest.h>

#include "common/app_error.h"
#include "common/secure_store.h"
#include "request/helper_ping.h"
#include "request/request.h"
#include "shell/app_services.h"
#include "support/temp_app_path.h"

TEST(AppServicesInstalls, TheHttpLayerHelperPingAndSecretsAreTheServicesForTheirLife)
{
    ScopedTempAppPath env;
    InMemorySecureStore secrets;
    {
        AppServices::Options options{&env.paths(), nullptr, {}};
        options.secureStore = &secrets;
        AppServices services(std::move(options));
        EXPECT_EQ(&request(), &services.request());
        EXPECT_EQ(&helperPing(), &services.helperPing());
        EXPECT_EQ(&secureStore(), &secrets);
        EXPECT_EQ(&services.secureStore(), &secrets);
        // Until the load hands it the controller's decision, the layer goes direct.
        EXPECT_FALSE(services.request().overrides());
        EXPECT_EQ(services.request().proxyFor(QUrl("http://sub.example/doc")).type(), QNetworkProxy::NoProxy);
    }
    EXPECT_THROW(request(), AppError);
    EXPECT_THROW(helperPing(), AppError);
    EXPECT_THROW(secureStore(), AppError);
}

TEST(AppServicesInstalls, ServicesHandedNoSecretsStoreUseThisMachinesFileStore)
{
    ScopedTempAppPath env;
    AppServices services(AppServices::Options{&env.paths(), nullptr, {}});
    auto *machine = dynamic_cast<FileSecureStore *>(&secureStore());
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->filePath(), FileSecureStore(FileSecureStore::defaultFolder()).filePath());
}
