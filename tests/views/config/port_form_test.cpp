// The port dialog's rules: range, numbers, the four optional ports' "off", and conflicts compared
// as numbers across all five fields, shown or hidden.
#include <gtest/gtest.h>

#include "views/config/port_form.h"

namespace {

// PortForm works on five texts in the fixed order mixed, port, socks, redir, tproxy, and a field
// is named by its index in that order. validate judges one field but reads all five for conflicts,
// and firstInvalid returns the lowest index that fails. applied parses the texts into a config,
// while reset and textsOf lead back to the default texts.
struct PortCase
{
    const char *name;
    PortForm::Texts texts;
    int field;
    std::string message; // "" = valid
};

TEST(PortForm, EachFieldGetsTheFirstRuleThatApplies)
{
    const std::string conflict = "Please enter a different port";
    // Conflicts are found after parsing: "07890" in field 1 becomes 7890 and clashes with field 0,
    // while "7890x" is no number and clashes with nothing. Zero means off for the four optional
    // fields, so repeated zeros are no conflict, but for the mixed port it is simply out of range.
    const std::vector<PortCase> cases{
        {"lowest", {"1024", "0", "0", "0", "0"}, 0, ""},
        {"highest", {"49151", "0", "0", "0", "0"}, 0, ""},
        {"below range", {"1023", "0", "0", "0", "0"}, 0, "Mixed Port must be between 1024 and 49151"},
        {"above range", {"49152", "0", "0", "0", "0"}, 0, "Mixed Port must be between 1024 and 49151"},
        {"far above", {"65535", "0", "0", "0", "0"}, 0, "Mixed Port must be between 1024 and 49151"},
        {"mixed 0 is no port", {"0", "0", "0", "0", "0"}, 0, "Mixed Port must be between 1024 and 49151"},
        {"empty", {" ", "0", "0", "0", "0"}, 0, "Mixed Port cannot be empty"},
        {"word", {"abc", "0", "0", "0", "0"}, 0, "Mixed Port must be a number"},
        {"real", {"78.5", "0", "0", "0", "0"}, 0, "Mixed Port must be a number"},
        {"spaces around", {" 7890 ", "0", "0", "0", "0"}, 0, ""},
        {"optional off", {"7890", "0", "0", "0", "0"}, 2, ""},
        {"optional in range", {"7890", "0", "7891", "0", "0"}, 2, ""},
        {"optional below range", {"7890", "0", "80", "0", "0"}, 2, "Socks Port must be between 1024 and 49151"},
        {"optional word", {"7890", "x", "0", "0", "0"}, 1, "Port must be a number"},
        {"optional empty", {"7890", "0", "0", "", "0"}, 3, "Redir Port cannot be empty"},
        {"same text", {"7890", "0", "0", "0", "7890"}, 0, conflict},
        {"same number other text", {"7890", "07890", "0", "0", "0"}, 1, conflict},
        {"several off is no conflict", {"7890", "0", "0", "0", "0"}, 1, ""},
        {"a non-number takes no part", {"7890", "7890x", "0", "0", "0"}, 0, ""},
    };
    for (const PortCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PortForm::validate(c.texts, c.field), c.message);
    }
}

TEST(PortForm, SubmitChecksAllFiveAndStoresTheParsedNumbers)
{
    // -1 means that all five fields passed, as 0 is already the mixed port's index.
    EXPECT_EQ(PortForm::firstInvalid({"7890", "0", "0", "0", "0"}), -1);
    // A hidden field that holds a word or a clash stops the submit.
    EXPECT_EQ(PortForm::firstInvalid({"7890", "0", "abc", "0", "0"}), 2);
    // Fields 0 and 4 clash and both would be refused; the lower index is the one returned.
    EXPECT_EQ(PortForm::firstInvalid({"7890", "0", "0", "0", "07890"}), 0);

    ClashConfig config;
    // Set to a value that can be recognised later, to show that applied carries over the settings
    // that are not ports.
    config.allowLan = true;
    // The leading space is accepted here just as in validation, so " 7891" is stored as 7891.
    const ClashConfig next = PortForm::applied(config, {" 7891", "7892", "0", "7893", "0"});
    EXPECT_EQ(next.mixedPort, 7891);
    EXPECT_EQ(next.port, 7892);
    EXPECT_EQ(next.socksPort, 0);
    EXPECT_EQ(next.redirPort, 7893);
    EXPECT_EQ(next.tproxyPort, 0);
    EXPECT_TRUE(next.allowLan);

    // Three ports differ from their defaults here, so 7890 and the zeros below must come from
    // reset itself.
    ClashConfig busy = next;
    const ClashConfig reset = PortForm::reset(busy);
    EXPECT_EQ((std::array<std::int64_t, 5>{reset.mixedPort, reset.port, reset.socksPort, reset.redirPort, reset.tproxyPort}),
              (std::array<std::int64_t, 5>{7890, 0, 0, 0, 0}));
    EXPECT_EQ(PortForm::textsOf(reset), (PortForm::Texts{"7890", "0", "0", "0", "0"}));
}

} // namespace
