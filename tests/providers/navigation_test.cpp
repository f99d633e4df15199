#include <vector>

#include <gtest/gtest.h>

#include "models/view_records.h"
#include "providers/navigation.h"

namespace {

TEST(Navigation, ItemsFollowProxiesAndProfiles)
{
    auto without = Navigation::getItems(false, false);
    ASSERT_EQ(without.size(), 3u);
    EXPECT_EQ(without[1].label, PageLabel::proxies);
    EXPECT_TRUE(without[1].modes.empty());
    EXPECT_FALSE(without[0].keep);

    auto all = Navigation::getItems(true, true);
    ASSERT_EQ(all.size(), 4u);
    std::vector<PageLabel> labels;
    for (const auto &item : all)
        labels.push_back(item.label);
    EXPECT_EQ(labels, (std::vector<PageLabel>{PageLabel::dashboard, PageLabel::proxies, PageLabel::profiles, PageLabel::tools}));
    EXPECT_EQ(all[1].modes, (std::vector<NavigationItemMode>{NavigationItemMode::mobile, NavigationItemMode::desktop}));
    EXPECT_EQ(all[3].modes, (std::vector<NavigationItemMode>{NavigationItemMode::desktop, NavigationItemMode::mobile}));
}

} // namespace
