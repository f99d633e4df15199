// The command line of a Windows core must give the core back its one argument unchanged.
#include "windows/windows_argument_quoting.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The C runtime's rules for splitting a command line (the program name is taken up to its
// closing quote).
std::vector<std::string> parseCommandLine(const std::string &line)
{
    std::vector<std::string> args;
    std::size_t i = 0;
    if (line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        args.push_back(line.substr(1, close - 1));
        i = close + 1;
    }
    while (i < line.size()) {
        // Blanks are eaten before each argument, so several in a row separate just once, and
        // blanks at the end of the line leave the loop without adding an empty argument.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size())
            break;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            // Backslashes are special only in front of a quote: each pair gives one, and an odd
            // one left over makes the quote literal. Three before a quote thus give one backslash
            // and a quote character.
            if (i < line.size() && line[i] == '"') {
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg.push_back('"');
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    // A doubled quote inside quotes stands for one literal quote and leaves the
                    // quoting on; this step skips the first, the shared step below the second.
                    arg.push_back('"');
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(backslashes, '\\');
                // The run of backslashes may have ended at a blank or at the end of the line, so
                // both are checked again; an unquoted blank is left for the loop condition to end
                // the argument.
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')))
                    arg.push_back(line[i++]);
            }
        }
        // Pushed even when empty, so that a bare pair of quotes still counts as an argument.
        args.push_back(arg);
    }
    return args;
}

} // namespace

TEST(WindowsArgumentQuoting, KeepsEveryArgumentOneArgument)
{
    struct Case
    {
        std::string arg;
        std::string quoted;
    };
    const std::vector<Case> cases = {
        {"47890", "47890"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\path\\", "C:\\path\\"},
        {"C:\\my path\\", "\"C:\\my path\\\\\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"1 --config evil.yaml", "\"1 --config evil.yaml\""},
        {"\\\\server\\share", "\\\\server\\share"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(hub::quoteWindowsArgument(c.arg), c.quoted);
        const std::string program = "C:\\Program Files\\Orvane\\VantorCore.exe";
        EXPECT_EQ(parseCommandLine(hub::windowsCommandLine(program, c.arg)), (std::vector<std::string>{program, c.arg}));
    }
}
