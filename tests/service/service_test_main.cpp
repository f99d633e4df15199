// The service tests' main. Started under another name with SERVICE_TEST_CLIENT_PORT set, the same
// executable acts as a plain client of the helper instead (it stands in for the host program): it
// pings, or posts SERVICE_TEST_CLIENT_START to /start, prints the answer and then stays alive
// SERVICE_TEST_CLIENT_LINGER_MS more; with SERVICE_TEST_MARKER set it only creates that file (it
// stands in for foreign code).
#include "support/service_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

int main(int argc, char **argv)
{
    // Started by the helper in place of the core (a file rewritten around its digest): leave a mark.
    if (const char *marker = std::getenv("SERVICE_TEST_MARKER")) {
        if (std::FILE *file = std::fopen(marker, "w"))
            std::fclose(file);
        return 0;
    }
    if (const char *port = std::getenv("SERVICE_TEST_CLIENT_PORT")) {
        // The time the helper took to answer, from the connection on, goes to stderr: the start of
        // this process is no part of it.
        const auto begin = std::chrono::steady_clock::now();
        try {
            const char *start = std::getenv("SERVICE_TEST_CLIENT_START");
            const servicetest::HttpResponse response = start ? servicetest::postStart(std::atoi(port), start)
                                                             : servicetest::exchange(std::atoi(port), {"GET", "/ping"});
            std::printf("%d %s\n", response.status, response.body.c_str());
        } catch (const std::exception &) {
            std::printf("no answer\n");
        }
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
        std::fprintf(stderr, "%lld\n", static_cast<long long>(took.count()));
        std::fflush(stdout);
        if (const char *linger = std::getenv("SERVICE_TEST_CLIENT_LINGER_MS"))
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(linger)));
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
