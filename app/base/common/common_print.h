#pragma once

#include <functional>
#include <string>
#include <string_view>

// The single debug-logging facility. In the delivered build it writes nothing; debug and CI
// builds print to stderr. A sink (tests, the developer log page) sees every line in every build.
class CommonPrint
{
public:
    using Sink = std::function<void(const std::string &)>;

    void log(std::string_view text);

    // Returns the previous sink so a test can restore it.
    Sink setSink(Sink sink);

    static constexpr bool writesToConsole()
    {
#ifdef ORVANE_DEBUG_LOG
        return true;
#else
        return false;
#endif
    }

private:
    Sink m_sink;
};

CommonPrint &commonPrint();
