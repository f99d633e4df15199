/*
 * Checks where a provider file may lie, and runs the providers page's upload and update-all
 * actions against a started core. The fixture's constructor starts the core, applies a profile
 * with one file provider and hands the page lambdas that read `picked` and `folder` and append to
 * `results`. A test sets `picked` or adds entries to the provider list, drives a page coroutine to
 * its end, then looks at notices, results and files on disk. Notices pile up in `global`, so they
 * are cleared before the next action whose notices are counted.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/app_path.h"
#include "providers/app_state_providers.h"
#include "screen_services/screen_services.h"
#include "views/proxies/provider_file.h"
#include "views/proxies/providers_logic.h"
#include "views/proxies/proxies_environment.h"

#include "proxies_fixture.h"

using namespace proxies_test;

namespace {

// A file that cannot be opened reads as empty bytes, so a missing file still fails a comparison
// with non-empty content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper: the
    // calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

std::string documentWithProvider()
{
    SubscriptionProfile base;
    base.proxyCount = 2;
    base.autoMembers = 0;
    std::string text = base.document();
    // Appended as plain text at column zero, so the base document has to end with a line break.
    text += "proxy-providers:\n  local:\n    type: file\n    path: \"local.yaml\"\n";
    return text;
}

// The providers page on the real core: uploads go through the core's check, then to the file.
struct ProvidersFixture : CoreFixture
{
    QString folder;
    // Empty stands for a picker the user cancelled.
    std::optional<PickedFile> picked;
    std::vector<std::vector<UpdatingMessage>> results;
    // Declared last and so destroyed first: its lambdas reach the members above through `this`,
    // and it works on the container and controller of the base class.
    std::unique_ptr<ProvidersLogic> screen;

    ProvidersFixture() : CoreFixture(documentWithProvider())
    {
        // The profile must be applied before the providers are asked for, as they come from its
        // document.
        startCore();
        drive(controller->proxyGroups().updateProviders());
        folder = runTask(appPath().profileStoreRootPath()) + "/providers/" + QString::number(profile.id);
        ProvidersLogic::Dependencies deps;
        deps.sideLoad = [this](std::string content, std::string name) {
            return channel->sideLoadExternalProvider(std::move(content), std::move(name));
        };
        deps.readBack = [this](std::string name) { return channel->getExternalProvider(std::move(name)); };
        deps.pickFile = [this]() -> QCoro::Task<std::optional<PickedFile>> {
            auto copy = picked; // co_return would move from the member
            co_return copy;
        };
        deps.providersFolder = [this]() -> QCoro::Task<QString> {
            const QString copy = folder;
            co_return copy;
        };
        deps.showResults = [this](std::vector<UpdatingMessage> messages) { results.push_back(std::move(messages)); };
        screen = std::make_unique<ProvidersLogic>(*container, *controller, std::move(deps));
    }

    // Puts a provider of that name and path into the list, as if the core had reported it.
    void reportProvider(const std::string &name, const std::string &path)
    {
        ExternalProvider provider;
        provider.name = name;
        provider.type = "Proxy";
        provider.path = path;
        provider.vehicleType = "File";
        // The entry exists only in the application's state. The core does not know it, so a core
        // call for that name fails.
        auto list = container->read(providersProvider);
        list.push_back(provider);
        container->notifier(providersProvider).setState(list);
    }
};

} // namespace

TEST(ProviderFile, PathsMustStayInsideTheProvidersFolder)
{
    QTemporaryDir root;
    const QString folder = root.path() + "/providers/7";
    QDir().mkpath(folder + "/proxies");
    QDir().mkpath(root.path() + "/outside");
    // Both links look like paths inside the folder when read as text; only following them shows
    // that they lead out. The target of the file link does not exist, and it must be refused all
    // the same.
    QFile::link(root.path() + "/outside", folder + "/proxies/linked");
    QFile::link(root.path() + "/outside/target.yaml", folder + "/proxies/file-link.yaml");

    struct Case { QString path; bool allowed; };
    // A prefix check is not enough: folder + "/proxies/../../8/a.yaml" starts with the folder but
    // ends in providers/8, another profile's place. "new/c.yaml" is allowed although its directory
    // does not exist yet.
    const std::vector<Case> cases{
        {"proxies/a.yaml", true},
        {folder + "/proxies/b.yaml", true},
        {folder + "/new/c.yaml", true},
        {"../8/a.yaml", false},
        {folder + "/proxies/../../8/a.yaml", false},
        {root.path() + "/outside/a.yaml", false},
        {"/etc/passwd", false},
        {"proxies/linked/a.yaml", false},
        {"proxies/file-link.yaml", false},
        {"", false},
        {folder, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProviderFile::resolveInside(folder, c.path).has_value(), c.allowed) << c.path.toStdString();
}

TEST(ProvidersOnTheCore, AnAcceptedUploadReplacesTheFileAndHostileOrRefusedOnesWriteNothing)
{
    ProvidersFixture f;
    const auto providers = f.container->read(providersProvider);
    ASSERT_EQ(providers.size(), 1u);
    ASSERT_TRUE(providers[0].path.has_value());
    const QString localFile = QString::fromStdString(*providers[0].path);
    // The document says only "local.yaml"; the list holds it as a full path below the profile's
    // folder.
    ASSERT_TRUE(localFile.startsWith(f.folder)) << localFile.toStdString();

    // Accepted by the core: written.
    f.picked = PickedFile{"nodes.yaml", QByteArray("proxies:\n  - {name: a, type: ss}\n")};
    f.drive(f.screen->runUpload("local"));
    // front() is evaluated only when the check fails, so an empty list is no problem here.
    EXPECT_TRUE(f.global->notices.empty()) << f.global->notices.front();
    EXPECT_EQ(readAll(localFile), f.picked->bytes);

    // A path from the subscription that leads out of the folder: refused, nothing written.
    QTemporaryDir elsewhere;
    const QString escape = elsewhere.path() + "/escape.yaml";
    f.reportProvider("hostile", escape.toStdString());
    f.reportProvider("climber", "../../../escape.yaml");
    for (const char *name : {"hostile", "climber"}) {
        f.global->notices.clear();
        // `picked` still holds the content accepted above, so the path alone causes the refusal.
        f.drive(f.screen->runUpload(name));
        ASSERT_EQ(f.global->notices.size(), 1u) << name;
        EXPECT_NE(f.global->notices[0].find("outside"), std::string::npos) << f.global->notices[0];
    }
    EXPECT_FALSE(QFileInfo::exists(escape));

    // A content the core refuses (it knows no provider of that name): the old file stays.
    const QString ghostFile = f.folder + "/proxies/ghost.yaml";
    writeAll(ghostFile, "old content\n");
    f.reportProvider("ghost", ghostFile.toStdString());
    f.global->notices.clear();
    f.drive(f.screen->runUpload("ghost"));
    ASSERT_EQ(f.global->notices.size(), 1u);
    EXPECT_EQ(f.global->notices[0], "provider ghost not found");
    EXPECT_EQ(readAll(ghostFile), QByteArray("old content\n"));

    // Not UTF-8: refused before the core is asked; the accepted file keeps its content.
    const QByteArray before = readAll(localFile);
    // The length is given because of the zero byte: without it the array would end after two
    // bytes. 0xff never occurs in UTF-8.
    f.picked = PickedFile{"bin", QByteArray("\xff\xfe\x00x", 4)};
    f.global->notices.clear();
    f.drive(f.screen->runUpload("local"));
    EXPECT_EQ(f.global->notices.size(), 1u);
    EXPECT_EQ(readAll(localFile), before);

    // Cancelled picking: nothing at all.
    f.picked.reset();
    f.global->notices.clear();
    f.drive(f.screen->runUpload("local"));
    EXPECT_TRUE(f.global->notices.empty());
}

TEST(ProvidersOnTheCore, UpdateAllCollectsTheFailuresInOneResultsDialog)
{
    ProvidersFixture f;
    f.reportProvider("ghost", "ghost.yaml");
    f.drive(f.screen->runUpdateAll());
    ASSERT_EQ(f.results.size(), 1u);
    // "local" is updated in the same run and adds no message, as only failures are listed.
    EXPECT_EQ(f.results[0], (std::vector<UpdatingMessage>{{"ghost", "provider ghost not found"}}));

    // The entries: sections by type, no age line for a provider never updated.
    const QVariantList proxies = f.screen->proxyProviders();
    ASSERT_EQ(proxies.size(), 2);
    EXPECT_TRUE(f.screen->ruleProviders().isEmpty());
    // Index 1 is "ghost", appended after "local". It was reported without an update time and with
    // the vehicle type "File", hence the empty detail and no http.
    EXPECT_EQ(proxies[1].toMap().value("detail").toString(), "");
    EXPECT_FALSE(proxies[1].toMap().value("http").toBool());
}

TEST(ProvidersOnTheCore, TheRunningProgramShowsTheResultsOnItsScreens)
{
    ProvidersFixture f;
    f.reportProvider("ghost", "ghost.yaml");
    std::vector<std::vector<UpdatingMessage>> shown;
    ScreenServices services;
    services.container = f.container.get();
    services.controller = f.controller.get();
    services.showAllUpdatingMessagesDialog = [&shown](std::vector<UpdatingMessage> messages) -> QCoro::Task<std::optional<bool>> {
        shown.push_back(std::move(messages));
        co_return true;
    };
    ScreenServices::install(services);
    const ProxiesEnvironment environment = ProxiesEnvironment::of(nullptr);
    // The services hold raw pointers into this test's fixture, so they are removed before anything
    // can fail. The page must then work from what `environment` took while they were installed.
    ScreenServices::install(std::nullopt);
    ProvidersLogic page(*f.container, *f.controller, environment.providers);
    f.drive(page.runUpdateAll());
    EXPECT_EQ(shown, (std::vector<std::vector<UpdatingMessage>>{{{"ghost", "provider ghost not found"}}}));
}
