#include <gtest/gtest.h>

#include "views/dashboard/dashboard_keys.h"

// The key is stored in the preferences: a profile keeps its flag across versions only while the
// text stays exactly this.
TEST(DashboardKeys, LineDefaultAppliedKeyNamesTheWholeProfileId)
{
    EXPECT_EQ(dashboardLineDefaultAppliedKeyForProfile(1234567890123456789),
              "dashboard_line_default_applied_v1_profile_1234567890123456789");
}
