// The service tests' main. Started under another name with SERVICE_TEST_CLIENT_PORT set, the same
// executable acts as a plain client of the helper instead (it stands in for the host program).
#include "support/service_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (const char *port = std::getenv("SERVICE_TEST_CLIENT_PORT")) {
        const servicetest::HttpResponse response = servicetest::exchange(std::atoi(port), {"GET", "/ping"});
        std::printf("%d %s\n", response.status, response.body.c_str());
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
