// The application controller's core calls against the real stand-in: the kernel files the merge
// produces are accepted, and a refusal comes back as the core's text.
#include <fstream>
#include <sstream>

#include "common/app_path.h"
#include "common/yaml.h"
#include "controller/core_controller_control.h"
#include "core/core_controller.h"
#include "core/real_profile.h"
#include "core_fixture.h"
#include "support/temp_app_path.h"

namespace {

std::string goldenKernelFile()
{
    std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/tests/controller/fixtures/profile_small.expected.yaml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

class CoreControllerControlTest : public CoreChannelTest
{
protected:
    ScopedTempAppPath paths;
};

TEST_F(CoreControllerControlTest, GoldenKernelFilesAreAccepted)
{
    startCore();
    CoreController controller(*service);
    CoreControllerControl control(controller);
    ASSERT_TRUE(runTask(control.init(10)));

    const QString configFile = paths.home() + "/config.yaml";
    {
        std::ofstream out(configFile.toStdString());
        out << goldenKernelFile();
    }
    auto accepted = runTask(control.setupConfig(SetupParams{}, {}));
    EXPECT_EQ(accepted, std::optional<std::string>(""));

    // A kernel file the merge produced for an empty profile is accepted too.
    {
        std::ofstream out(configFile.toStdString());
        out << Yaml::encode(makeRealProfile(RealProfileInput{}));
    }
    EXPECT_EQ(runTask(control.setupConfig(SetupParams{}, {})), std::optional<std::string>(""));
}

TEST_F(CoreControllerControlTest, RefusedSetupGivesTheCoresText)
{
    setModes({"refuse-setup=bad rules"});
    startCore();
    CoreController controller(*service);
    CoreControllerControl control(controller);
    ASSERT_TRUE(runTask(control.init(10)));
    std::ofstream(paths.home().toStdString() + "/config.yaml") << goldenKernelFile();
    EXPECT_EQ(runTask(control.setupConfig(SetupParams{}, {})), std::optional<std::string>("bad rules"));
}
