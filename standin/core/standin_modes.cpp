#include "standin_modes.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

StandinModes StandinModes::fromEnvironment()
{
    // getenv gives null for an unset variable, which a std::string can't be built from.
    const char *text = std::getenv("VANTOR_STANDIN_MODE");
    return parse(text ? text : "");
}

StandinModes StandinModes::parse(const std::string &text)
{
    StandinModes modes;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline strips just the '\n'; with CRLF text the '\r' would stay on the value, and a
        // method name ending in it would match nothing.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const auto eq = line.find('=');
        // Without an '=' eq is npos, so substr takes the whole line as key, as "never-connect"
        // needs. Further '=' signs stay in the value.
        const std::string key = line.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        if (key == "exit-before-connect") {
            // "3:port in use" gives code 3 and the text "port in use"; a bare "3" leaves the text
            // as it was.
            const auto colon = value.find(':');
            modes.exitBeforeConnectCode = std::atoi(value.substr(0, colon).c_str());
            if (colon != std::string::npos)
                modes.exitBeforeConnectText = value.substr(colon + 1);
        } else if (key == "never-connect") {
            modes.neverConnect = true;
        } else if (key == "connect-twice") {
            modes.connectTwice = true;
        } else if (key == "late") {
            const auto colon = value.find(':');
            modes.late[value.substr(0, colon)] = colon == std::string::npos ? -1 : std::atoi(value.substr(colon + 1).c_str());
        } else if (key == "code1") {
            modes.code1.push_back(value);
        } else if (key == "wrong-kind") {
            modes.wrongKind.push_back(value);
        } else if (key == "refuse-setup") {
            modes.refuseSetup = value;
        } else if (key == "close-on") {
            modes.closeOn.push_back(value);
        } else if (key == "junk-before") {
            modes.junkBefore.push_back(value);
        } else if (key == "answer") {
            // Cut at the first colon, since the JSON after it has colons of its own.
            const auto colon = value.find(':');
            if (colon != std::string::npos)
                modes.answers[value.substr(0, colon)] = value.substr(colon + 1);
        } else if (key == "echo-line") {
            modes.echoLine.push_back(value);
        } else if (key == "ignore-term") {
            modes.ignoreTerm = true;
        } else if (key == "delay-timeout") {
            modes.delayTimeout.push_back(value);
        } else if (key == "delay-value") {
            // Cut at the last colon, so a proxy name may contain some: "a:b:30" gives 30 for
            // "a:b".
            const auto colon = value.rfind(':');
            if (colon != std::string::npos)
                modes.delayValue[value.substr(0, colon)] = std::atoi(value.substr(colon + 1).c_str());
        } else if (key == "listen-at-start") {
            modes.listenAtStart = std::atoi(value.c_str());
        } else if (key == "keep-config") {
            modes.keepConfig = value;
        } else if (key == "control-log") {
            modes.controlLog = value;
        } else if (key == "stderr-bytes") {
            modes.stderrBytes = std::atoll(value.c_str());
        } else if (key == "endless-line") {
            modes.endlessLine = std::atoll(value.c_str());
        } else if (key == "slow-answer") {
            const auto colon = value.rfind(':');
            if (colon != std::string::npos)
                modes.slowAnswers[value.substr(0, colon)] = std::atoi(value.substr(colon + 1).c_str());
        } else if (key == "log-requests") {
            modes.logRequests = value;
        } else if (key == "event") {
            modes.events.push_back(value);
        }
    }
    return modes;
}

bool StandinModes::has(const std::vector<std::string> &list, const std::string &method)
{
    // Whole names are compared, case included; there are no wildcards.
    return std::find(list.begin(), list.end(), method) != list.end();
}
