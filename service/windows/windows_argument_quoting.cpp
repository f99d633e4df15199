#include "windows_argument_quoting.h"

namespace hub {

std::string quoteWindowsArgument(std::string_view arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos)
        return std::string(arg);
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them: then each one is doubled and the
        // quote itself escaped.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        out.push_back(c);
        backslashes = 0;
    }
    // Before the closing quote, backslashes are doubled so it stays a closing quote.
    out.append(backslashes * 2, '\\');
    out.push_back('"');
    return out;
}

std::string windowsCommandLine(std::string_view program, std::string_view arg)
{
    std::string line(1, '"');
    line.append(program);
    line.append("\" ");
    line.append(quoteWindowsArgument(arg));
    return line;
}

} // namespace hub
