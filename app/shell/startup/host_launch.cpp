/*
 * Recognizes development launches from the engine's switch variables or the arguments, and scales
 * window sizes by DPI. The environment is read through a function passed in, so the caller decides
 * where the values come from.
 */
#include "host_launch.h"

#include <cctype>
#include <cstring>

namespace HostLaunch {

bool hasDevelopmentSwitch(const char *text)
{
    if (!text)
        return false;
    return std::strstr(text, "vm-service-port") || std::strstr(text, "qmljsdebugger")
           || std::strstr(text, "enable-checked-mode");
}

long long atoiLike(const std::string &text)
{
    std::size_t i = 0;
    // The cast matters: isspace and isdigit are undefined for negative char values.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    // The bound stops the value at 9999999999 at most, so it cannot overflow; digits after that
    // are ignored.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 1000000000LL)
        value = value * 10 + (text[i++] - '0');
    return negative ? -value : value;
}

bool isDevelopmentLaunch(const std::function<std::string(const std::string &name)> &readEnvironment,
                         const std::vector<std::string> &arguments)
{
    const std::string count = readEnvironment(kSwitchCountVariable);
    if (!count.empty()) {
        const long long n = atoiLike(count);
        // A count of "2" reads the variables ending in 1 and 2; zero, a negative number or plain
        // text reads none.
        for (long long i = 1; i <= n; ++i) {
            const std::string value = readEnvironment(kSwitchVariablePrefix + std::to_string(i));
            if (hasDevelopmentSwitch(value.c_str()))
                return true;
        }
    }
    for (const auto &argument : arguments)
        if (hasDevelopmentSwitch(argument.c_str()))
            return true;
    return false;
}

int scaleForDpi(int logical, unsigned dpi)
{
    const double scale = dpi / 96.0;
    // At 120 DPI the scale is 1.25, so 1280 becomes 1600 and 10 becomes 12.
    return static_cast<int>(logical * scale);
}

} // namespace HostLaunch
