/*
 * Checks which addresses count as openable, judged by scheme and host.
 */
#include <gtest/gtest.h>

#include "request/external_url.h"

namespace {

TEST(ExternalUrlTest, OnlyHttpAndHttpsWithAHostAreOpened)
{
    // The upper-case entry passes because QUrl lowercases the scheme when it parses.
    for (const char *url : {"https://pay.example.com/order?id=1", "http://example.com", "HTTPS://Example.com/a"})
        EXPECT_TRUE(ExternalUrl::isOpenable(QUrl(url))) << url;
    for (const char *url : {"file:///etc/passwd", "javascript:alert(1)", "vbscript:x", "ftp://example.com/f",
                            "smb://host/share", "mailto:a@example.com", "C:/Windows/System32/calc.exe",
                            "/usr/bin/xterm", "https://", "orvane://callback", ""})
        EXPECT_FALSE(ExternalUrl::isOpenable(QUrl(url))) << url;
    // Refused addresses never reach the system handler.
    EXPECT_FALSE(ExternalUrl::open("file:///etc/passwd"));
}

} // namespace
