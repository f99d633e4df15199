// The application controller's core calls against the real stand-in: the kernel files the merge
// produces are accepted, a refusal comes back as the core's text, and a stored profile reaches the
// core as a short-lived plain copy.
#include <fstream>
#include <sstream>

#include <QDirIterator>

#include "common/app_path.h"
#include "common/yaml.h"
#include "controller/channel_core_gateway.h"
#include "core/core_client.h"
#include "core/core_fixture.h"
#include "core/real_profile.h"
#include "profile/profile_storage.h"
#include "support/temp_app_path.h"

namespace {

// Returns the expected kernel file from the fixtures directory as one string. A file that cannot
// be opened gives an empty string rather than an error.
std::string goldenKernelFile()
{
    std::ifstream in(std::string(ORVANE_TEST_FIXTURES) + "/profile_small.expected.yaml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

class ChannelCoreGatewayTest : public CoreChannelTest
{
protected:
    // Moves the app's directories to a temporary home, so the config.yaml written by the tests is
    // the one the core reads.
    ScopedTempAppPath paths;
};

TEST_F(ChannelCoreGatewayTest, GoldenKernelFilesAreAccepted)
{
    startCore();
    CoreClient controller(*service);
    ChannelCoreGateway control(controller, paths.paths());
    ASSERT_TRUE(runTask(control.init(10)));

    const QString configFile = paths.home() + "/config.yaml";
    {
        // The inner scope closes the stream, and so flushes it, before the core is asked to read
        // the file.
        std::ofstream out(configFile.toStdString());
        out << goldenKernelFile();
    }
    auto accepted = runTask(control.setupConfig(SetupParams{}, {}));
    // An empty text means accepted; a refusal would carry the core's message, as the next test
    // shows.
    EXPECT_EQ(accepted, std::optional<std::string>(""));

    // A kernel file the merge produced for an empty profile is accepted too.
    {
        std::ofstream out(configFile.toStdString());
        out << Yaml::encode(makeRealProfile(RealProfileInput{}));
    }
    EXPECT_EQ(runTask(control.setupConfig(SetupParams{}, {})), std::optional<std::string>(""));
}

TEST_F(ChannelCoreGatewayTest, RefusedSetupGivesTheCoresText)
{
    // Given before the core starts. The part after the equals sign is the text that has to come
    // back unchanged.
    setModes({"refuse-setup=bad rules"});
    startCore();
    CoreClient controller(*service);
    ChannelCoreGateway control(controller, paths.paths());
    ASSERT_TRUE(runTask(control.init(10)));
    // The temporary stream is destroyed at the end of this statement, so the file is complete
    // before the setup call.
    std::ofstream(paths.home().toStdString() + "/config.yaml") << goldenKernelFile();
    EXPECT_EQ(runTask(control.setupConfig(SetupParams{}, {})), std::optional<std::string>("bad rules"));
}

TEST_F(ChannelCoreGatewayTest, TheStoredProfileIsReadThroughAShortLivedPlainCopy)
{
    ScopedSecureStore secrets;
    startCore();
    CoreClient controller(*service);
    ChannelCoreGateway control(controller, paths.paths());
    ASSERT_TRUE(runTask(control.init(10)));

    const QString stored = runTask(appPath().getProfilePath(QStringLiteral("42")));
    // Written through the profile storage, as the app does it, so getConfig() has to go through
    // the stored form and not a plain file placed by the test.
    runTask(ProfileStorage::writeProfile(stored, "mixed-port: 7999\n"
                                                 "proxy-groups:\n  - {name: Lines, type: select, proxies: [DIRECT]}\n"
                                                 "rules:\n  - MATCH,Lines\n"));
    const Json config = runTask(control.getConfig(42));
    // The core's answer may not carry the rules under the key `rule`; the controller's side
    // expects them under `rules`.
    EXPECT_FALSE(config.contains("rule"));
    EXPECT_EQ(config["rules"], Json::array({"MATCH,Lines"}));
    EXPECT_EQ(config["mixed-port"], 7999);

    // No plain copy outlives the call.
    QStringList leftovers;
    // Searches the temporary directory with its subdirectories, so a copy left at any depth fails
    // the test and is named in the message.
    QDirIterator it(runTask(appPath().tempPath()), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        leftovers << it.next();
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(", ").toStdString();
}
