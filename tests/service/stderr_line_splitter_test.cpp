/*
 * Feeds byte chunks to the line splitter and compares the lines its callback receives with an
 * expected list, one table row per case. Each row gets a fresh splitter, so no partial line
 * carries over into the next case. Where the chunks break matters: rows put a break inside a line,
 * between \r and \n, and right at the length limit.
 */
#include "hub/stderr_line_splitter.h"

#include <gtest/gtest.h>

#include <vector>

using hub::StderrLineSplitter;

namespace {

// finish() must follow the last chunk, since a final line without a line feed, as in "a\nb", is
// expected too.
std::vector<std::string> split(const std::vector<std::string> &chunks)
{
    std::vector<std::string> lines;
    StderrLineSplitter splitter([&](std::string line) { lines.push_back(std::move(line)); });
    for (const std::string &chunk : chunks)
        splitter.feed(chunk);
    splitter.finish();
    return lines;
}

} // namespace

TEST(StderrLineSplitter, SplitsTheCoreOutputIntoLines)
{
    const std::string max(StderrLineSplitter::kMaxLineBytes, 'a');
    // Three bytes in UTF-8: after kMaxLineBytes - 1 letters only the first would fit, so the
    // expected line ends before the character.
    const std::string euro = "\xE2\x82\xAC";
    struct Case
    {
        const char *name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"line feeds", {"a\nb\n"}, {"a", "b"}},
        {"carriage return before line feed dropped", {"a\r\nb\r\n"}, {"a", "b"}},
        {"lone carriage return kept", {"a\rb\n"}, {"a\rb"}},
        {"last line without line feed", {"a\nb"}, {"a", "b"}},
        {"lines across reads", {"ab", "c\r", "\nd", "e\n"}, {"abc", "de"}},
        {"empty lines", {"\n\n"}, {"", ""}},
        {"nothing", {}, {}},
        {"invalid UTF-8 dropped, reading goes on", {"ok\n\xFF\xFE\nnext\n"}, {"ok", "next"}},
        {"UTF-8 kept", {"caf\xC3\xA9 " + euro + "\n"}, {"caf\xC3\xA9 " + euro}},
        {"long line cut", {max, "bbb\r\nnext\n"}, {max, "next"}},
        {"cut inside a character trims it", {std::string(StderrLineSplitter::kMaxLineBytes - 1, 'a') + euro + "\n"},
         {std::string(StderrLineSplitter::kMaxLineBytes - 1, 'a')}},
        {"line of exactly the limit", {max + "\n"}, {max}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split(c.chunks), c.lines);
    }
}
