/*
 * Answers the control requests of the app as a proxy core would, from a configuration file it
 * loads and a local mixed port it opens. A line from a link reaches onLine, which logs it, applies
 * the test modes and passes the request to handle with a Reply callback; that callback shapes,
 * delays or spoils the answer on its way back. initClash has to come before setupConfig, which
 * needs the home directory. Groups, selections and the mixed port are shared state:
 * applyConfigFile replaces them from the file, and later requests read or adjust them. Events such
 * as logs and delays go out separately through sendEvent.
 */
#include "standin_core.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

namespace {
// Maps the group type of a configuration to the name reported to the app. loadGroups skips a group
// whose type is not listed here.
const std::map<std::string, std::string> kGroupTypes = {
    {"select", "Selector"}, {"url-test", "URLTest"}, {"fallback", "Fallback"}, {"load-balance", "LoadBalance"}, {"relay", "Relay"}};

std::string proxyTypeName(const std::string &type)
{
    static const std::map<std::string, std::string> names = {
        {"ss", "Shadowsocks"}, {"ssr", "ShadowsocksR"}, {"vmess", "Vmess"},     {"vless", "Vless"},
        {"trojan", "Trojan"},  {"socks5", "Socks5"},    {"http", "Http"},       {"snell", "Snell"},
        {"tuic", "Tuic"},      {"hysteria", "Hysteria"}, {"hysteria2", "Hysteria2"}, {"wireguard", "WireGuard"},
        {"direct", "Direct"}};
    // A type outside the table is reported with its first letter raised, so "ssh" becomes "Ssh".
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    if (auto it = names.find(type); it != names.end())
        return it->second;
    std::string name = type;
    if (!name.empty())
        name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

// Returns the fallback when the key is missing, when its value is not a string, and when the JSON
// is not an object at all, so callers need no check of their own.
std::string text(const Json &object, const char *key, const std::string &fallback = {})
{
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The data of requests that carry a record travel as JSON text inside the "data" string.
Json decodeTextJson(const Json &data)
{
    // Data that is not a string gives null, and text that does not parse gives a discarded value
    // instead of an exception. Callers test is_object(), which is false for both.
    if (!data.is_string())
        return Json();
    return Json::parse(data.get<std::string>(), nullptr, false);
}

std::uint64_t residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel gives the value in kB: "VmRSS: 2048 kB" is read as 2048, the parse stopping
        // at the unit, and returned as 2097152 bytes. Without such a line the result is 0.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

// Returns a value whose JSON type differs from the real answer's: a number in place of a string, a
// string in place of anything else.
Json wrongKindOf(const Json &data)
{
    if (data.is_string())
        return 12345;
    return "not the expected kind";
}
} // namespace

StandinCore::StandinCore(quint16 controlPort, StandinModes modes, QObject *parent)
    : QObject(parent), m_controlPort(controlPort), m_modes(std::move(modes))
{
    // Runs once for each proxied connection, when its target has been reached. The app learns of
    // it through a "request" event, sent regardless of logging, and a log line that goes out only
    // while logging is on.
    m_listener.setOpened([this](const std::string &network, const QTcpSocket &client, const std::string &host, quint16 port) {
        const std::string target = host + ":" + std::to_string(port);
        Json info = {
            {"id", "conn-" + std::to_string(++m_connectionSeq)},
            {"upload", 0},
            {"download", 0},
            {"start", isoNow()},
            {"metadata",
             {{"network", "tcp"},
              {"type", network},
              {"sourceIP", client.peerAddress().toString().toStdString()},
              {"sourcePort", std::to_string(client.peerPort())},
              {"destinationIP", ""},
              {"destinationPort", std::to_string(port)},
              {"host", host}}},
            {"chains", Json::array({"DIRECT"})},
            {"rule", "Match"},
            {"rulePayload", ""},
        };
        sendEvent("request", info);
        log("info", "[TCP] " + client.peerAddress().toString().toStdString() + " --> " + target + " using DIRECT");
    });
    openLink();
}

void StandinCore::openLink()
{
    auto *link = new ControlLink(m_controlPort, [this](ControlLink &l, const QByteArray &line) { onLine(l, line); }, this);
    m_links.emplace_back(link);
    connect(link, &ControlLink::connected, this, [this, link]() {
        // Read before the flag is set, so that with connectTwice only the first connection opens
        // another; otherwise each new link would open one more.
        const bool first = !m_everConnected;
        m_everConnected = true;
        // Configured events go only to the link that has just connected, and ahead of the endless
        // line, since nothing could be told apart after filler that has no line end.
        for (const auto &event : m_modes.events) {
            Json parsed = Json::parse(event, nullptr, false);
            if (!parsed.is_discarded())
                link->writeJson({{"method", "message"}, {"data", parsed}, {"id", ""}, {"code", 0}});
        }
        if (first && m_modes.connectTwice)
            openLink();
        if (m_modes.endlessLine > 0)
            link->sendEndlessLine(m_modes.endlessLine);
    });
    connect(link, &ControlLink::closed, this, &StandinCore::onLinkClosed);
}

void StandinCore::onLinkClosed()
{
    // A link still connecting counts: the app takes a second connection in place of the first
    // and closes the first, which this process may see before it sees the second one connect.
    const bool anyOpen =
        std::any_of(m_links.begin(), m_links.end(), [](const auto &l) { return l && l->isOpenOrOpening(); });
    // With ignoreTerm set, losing the channel does not end the process either.
    if (anyOpen || m_modes.ignoreTerm)
        return;
    // The app closed the channel (or never accepted it): the stand-in ends like the real core.
    m_listener.stop();
    // Exit code 0 means the channel was up at some time, 1 that no connection ever succeeded.
    QCoreApplication::exit(m_everConnected ? 0 : 1);
}

void StandinCore::onLine(ControlLink &link, const QByteArray &line)
{
    // Answers held back by a negative delay go out now, before the new line is handled, so they
    // arrive after the next request was sent but ahead of its answer. Any line releases them, even
    // one that turns out not to be a request.
    auto held = std::move(m_held);
    m_held.clear();
    for (auto &send : held)
        send();

    const Json request = Json::parse(line.trimmed().toStdString(), nullptr, false);
    // A line that is not an object with a text method is dropped without an answer.
    if (!request.is_object() || !request.contains("method") || !request["method"].is_string())
        return;
    const std::string method = request["method"];
    // The id is returned exactly as received, whatever its type, so that the app can match the
    // answer; a missing one becomes an empty string.
    const Json id = request.value("id", Json(""));
    const Json data = request.value("data", Json());
    if (!m_modes.controlLog.empty()) {
        std::ofstream out(m_modes.controlLog, std::ios::app);
        out << method << ' ' << (data.is_string() ? data.get<std::string>() : data.dump()) << '\n';
    }

    if (!m_modes.logRequests.empty()) {
        // Written through at once: a test reads the file while the core still runs.
        std::ofstream requests(m_modes.logRequests, std::ios::app);
        requests << method << '\n';
    }
    // The request has been recorded in the log files by now, but the app gets no answer, only a
    // closed connection.
    if (StandinModes::has(m_modes.closeOn, method)) {
        link.close();
        return;
    }
    if (m_logOn && method != "startLog" && method != "stopLog")
        log("debug", "[control] " + method);

    // Returns the raw line as data, which shows the app exactly which bytes arrived. The request
    // itself is not carried out.
    if (StandinModes::has(m_modes.echoLine, method)) {
        link.writeJson({{"method", method}, {"data", line.toStdString()}, {"id", id}, {"code", 0}});
        return;
    }
    // A canned answer replaces the request entirely: handle is not called, so no state changes,
    // and the delays and distortions of the reply callback do not apply.
    if (auto canned = m_modes.answers.find(method); canned != m_modes.answers.end()) {
        link.writeJson({{"method", method}, {"data", Json::parse(canned->second, nullptr, false)}, {"id", id}, {"code", 0}});
        return;
    }
    // An answer may come long after the request, for example from a delay test, and the link may
    // be gone by then. The guarded pointer turns null in that case and the answer is dropped.
    QPointer<ControlLink> target(&link);
    Reply reply = [this, target, method, id](Json answer, int code) {
        if (!target)
            return;
        // Distortions come before the message is built, so they apply equally to immediate, slow
        // and late answers.
        if (StandinModes::has(m_modes.wrongKind, method))
            answer = wrongKindOf(answer);
        if (StandinModes::has(m_modes.code1, method))
            code = 1;
        const Json message = {{"method", method}, {"data", std::move(answer)}, {"id", id}, {"code", code}};
        auto send = [target, message]() {
            if (target)
                target->writeJson(message);
        };
        if (StandinModes::has(m_modes.junkBefore, method)) {
            // Each of these must be dropped by the app without harming the channel.
            target->writeRaw("{}\n");
            // Ends in a carriage return alone. With the line feed as separator it runs together
            // with the array below into one line that is not valid JSON.
            target->writeRaw("{\"data\":true,\"id\":\"x\"}\r");
            target->writeRaw("[1,2,3]\r\n");
            target->writeRaw("{\"method\":\"nope\",\"data\":1,\"id\":\"x\"}\n");
            target->writeRaw("{\"method\":\"getMemory\",\"data\":\"1\",\"id\":\"getMemory#unknown\"}\n");
            // The data holds bytes that are not valid UTF-8, so it is written raw; writeJson would
            // replace them.
            target->writeRaw("{\"method\":\"getMemory\",\"data\":\"\xff\xfe\",\"id\":\"x\"}\n");
            target->writeRaw("not json at all\n");
        }
        if (auto slow = m_modes.slowAnswers.find(method); slow != m_modes.slowAnswers.end()) {
            const QByteArray line =
                QByteArray::fromStdString(message.dump(-1, ' ', false, Json::error_handler_t::replace));
            // Only long answers are slowed: a line of 65536 bytes is spread out, one of 65535 goes
            // on to the checks below. A slowed answer skips the late setting.
            if (line.size() >= 64 * 1024) {
                target->writeLineSlowly(line, slow->second);
                return;
            }
        }
        if (auto late = m_modes.late.find(method); late != m_modes.late.end()) {
            // A negative delay keeps the answer until the next line arrives in onLine; zero or
            // more is a wait in milliseconds.
            if (late->second < 0)
                m_held.push_back(send);
            else
                QTimer::singleShot(late->second, this, send);
            return;
        }
        send();
        // The answer is sent first and the links close 20 ms later, so the app sees the request
        // succeed before the channel drops.
        if (method == "crash") {
            // Like a real crash: the control channel ends and the process is gone.
            QTimer::singleShot(20, this, [this]() {
                for (auto &l : m_links)
                    if (l)
                        l->close();
                // Under ignoreTerm onLinkClosed does not end the process, so this timer has to.
                QTimer::singleShot(50, []() { QCoreApplication::exit(1); });
            });
        }
    };
    handle(method, data, std::move(reply));
}

// Carries out one request and answers through reply, which may be called after this returns, as
// for asyncTestDelay. Failures are reported in the data with code 0; only a failed getConfig and
// an unknown method answer with -1.
void StandinCore::handle(const std::string &method, const Json &data, Reply reply)
{
    if (method == "initClash") {
        const Json params = decodeTextJson(data);
        if (!params.is_object() || !params.contains("home-dir") || !params["home-dir"].is_string()) {
            reply(false, 0);
            return;
        }
        m_homeDir = params["home-dir"];
        std::error_code ignored;
        std::filesystem::create_directories(m_homeDir, ignored);
        m_init = true;
        reply(true, 0);
    } else if (method == "getIsInit") {
        reply(m_init, 0);
    } else if (method == "forceGc" || method == "closeConnections" || method == "resetConnections") {
        // forceGc shares the branch for its answer alone; the other two also close the proxied
        // connections, while the port keeps listening.
        if (method != "forceGc")
            m_listener.closeConnections();
        reply(true, 0);
    } else if (method == "validateConfig") {
        try {
            // The data is the path of the file to check, and the answer is the error text, empty
            // for a valid configuration.
            reply(validate(readYamlFile(data.is_string() ? data.get<std::string>() : std::string())), 0);
        } catch (const std::exception &e) {
            reply(e.what(), 0);
        }
    } else if (method == "getConfig") {
        try {
            Json config = readYamlFile(data.is_string() ? data.get<std::string>() : std::string());
            if (!config.is_object())
                throw std::runtime_error("configuration is not a map");
            // The kernel reports its rule list under "rule".
            Json renamed = Json::object();
            for (auto &[key, value] : config.items())
                renamed[key == "rules" ? "rule" : key] = value;
            reply(renamed, 0);
        } catch (const std::exception &e) {
            reply(e.what(), -1);
        }
    } else if (method == "setupConfig") {
        const Json params = decodeTextJson(data);
        // A configured refusal comes before everything else, so the previous configuration, port
        // and selections stay as they were.
        if (m_modes.refuseSetup) {
            reply(*m_modes.refuseSetup, 0);
            return;
        }
        if (m_homeDir.empty()) {
            reply("core is not initialised", 0);
            return;
        }
        // The app deletes the file as soon as we answer: read it before answering.
        const std::string configFile = (std::filesystem::path(m_homeDir) / "config.yaml").string();
        // Copied before it is applied, so the copy exists even when the configuration is then
        // rejected. A failed copy does not affect the setup.
        if (!m_modes.keepConfig.empty()) {
            std::error_code ignored;
            std::filesystem::copy_file(configFile, m_modes.keepConfig, std::filesystem::copy_options::overwrite_existing,
                                       ignored);
        }
        const std::string error = applyConfigFile(configFile);
        // Has to follow a successful load, because findGroup looks in the groups just read. A
        // saved choice is taken over only if its group exists and still has that member: {"Auto":
        // "A"} is passed over silently when "Auto" no longer lists "A".
        if (error.empty() && params.is_object()) {
            m_testUrl = text(params, "test-url", m_testUrl);
            if (auto it = params.find("selected-map"); it != params.end() && it->is_object()) {
                for (auto &[group, proxy] : it->items()) {
                    const Group *found = findGroup(group);
                    if (found && proxy.is_string() &&
                        std::count(found->members.begin(), found->members.end(), proxy.get<std::string>()))
                        m_selected[group] = proxy;
                }
            }
        }
        reply(error, 0);
    } else if (method == "updateConfig") {
        const Json params = decodeTextJson(data);
        if (!params.is_object()) {
            reply("invalid update parameters", 0);
            return;
        }
        if (auto it = params.find("mixed-port"); it != params.end() && it->is_number_integer()) {
            m_mixedPort = it->get<int>();
            // While the listener is stopped the port is only remembered for startListener. If a
            // running one cannot move to the new port, the request ends here and the settings
            // below stay unchanged.
            if (m_started && !listenOnMixedPort()) {
                reply("listen on mixed port " + std::to_string(m_mixedPort) + " failed", 0);
                return;
            }
        }
        // Each key present replaces the stored value whole, so a "tun" map is not merged with the
        // old one. Other keys are ignored.
        for (const char *key : {"mode", "log-level", "allow-lan", "ipv6", "tun"})
            if (params.contains(key))
                m_config[key] = params[key];
        reply("", 0);
    } else if (method == "getProxies") {
        reply(proxiesData(), 0);
    } else if (method == "changeProxy") {
        const Json params = decodeTextJson(data);
        const std::string groupName = params.is_object() ? text(params, "group-name") : "";
        const std::string proxyName = params.is_object() ? text(params, "proxy-name") : "";
        const Group *group = findGroup(groupName);
        if (!group) {
            reply("group " + groupName + " not found", 0);
        } else if (!std::count(group->members.begin(), group->members.end(), proxyName)) {
            reply("proxy " + proxyName + " is not in group " + groupName, 0);
        } else {
            // Kept apart from the groups, so that the choice survives a reload as long as
            // loadGroups still finds the group and the member.
            m_selected[groupName] = proxyName;
            reply("", 0);
        }
    } else if (method == "getTraffic") {
        // Reports the bytes since the previous getTraffic: with 500 up at the last call and 800
        // now, it answers 300. The answer is JSON text, not an object.
        const TrafficCounters now = m_listener.counters();
        const Json sample = {{"up", now.up - m_lastSample.up}, {"down", now.down - m_lastSample.down}};
        m_lastSample = now;
        reply(sample.dump(), 0);
    } else if (method == "getTotalTraffic") {
        const TrafficCounters now = m_listener.counters();
        reply(Json({{"up", now.up - m_totalBase.up}, {"down", now.down - m_totalBase.down}}).dump(), 0);
    } else if (method == "resetTraffic") {
        // The listener's counters only grow; a reset moves the starting points instead. After a
        // reset at 1000 bytes, a count of 1500 gives a total of 500. The sample base moves too, so
        // the next getTraffic leaves out traffic from before the reset.
        m_totalBase = m_listener.counters();
        m_lastSample = m_totalBase;
        reply(true, 0);
    } else if (method == "asyncTestDelay") {
        const Json params = decodeTextJson(data);
        if (!params.is_object()) {
            reply(Json({{"name", ""}, {"url", ""}, {"value", -1}}).dump(), 0);
            return;
        }
        const int timeout = params.value("timeout", 5000);
        testDelay(text(params, "proxy-name"), text(params, "test-url", m_testUrl), timeout, std::move(reply));
    } else if (method == "getExternalProviders") {
        reply(providersJson().dump(), 0);
    } else if (method == "getExternalProvider" || method == "updateExternalProvider") {
        const std::string name = data.is_string() ? data.get<std::string>() : "";
        Json found;
        for (const auto &provider : providersJson())
            if (provider["name"] == name)
                found = provider;
        // For an unknown provider the query answers an empty string and the update an error text.
        // The update of a known one only confirms that the name exists.
        if (method == "getExternalProvider")
            reply(found.is_null() ? "" : found.dump(), 0);
        else
            reply(found.is_null() ? "provider " + name + " not found" : "", 0);
    } else if (method == "sideLoadExternalProvider") {
        const Json params = decodeTextJson(data);
        const std::string name = params.is_object() ? text(params, "providerName") : "";
        const Json providers = providersJson();
        const bool known = std::any_of(providers.begin(), providers.end(), [&](const Json &p) { return p["name"] == name; });
        reply(known ? "" : "provider " + name + " not found", 0);
    } else if (method == "startLog" || method == "stopLog") {
        m_logOn = method == "startLog";
        reply(true, 0);
    } else if (method == "startListener") {
        // Also succeeds when no mixed port is configured. m_started then stays set, so a later
        // configuration or update that brings a port opens it at once.
        m_started = listenOnMixedPort();
        if (!m_started)
            log("error", "listen on mixed port " + std::to_string(m_mixedPort) + " failed");
        reply(m_started, 0);
    } else if (method == "stopListener") {
        m_listener.stop();
        m_started = false;
        reply(true, 0);
    } else if (method == "getMemory") {
        reply(std::to_string(residentBytes()), 0);
    } else if (method == "crash") {
        reply(true, 0);
    } else if (method == "deleteFile") {
        std::error_code error;
        // Takes the path as given and removes a directory with all its contents. A path that does
        // not exist counts as success and gives the empty answer.
        std::filesystem::remove_all(data.is_string() ? data.get<std::string>() : std::string(), error);
        reply(error ? error.message() : "", 0);
    } else {
        reply("unsupported method " + method, -1);
    }
}

// Sends to a single link, the newest open one, because the app takes a second connection in place
// of the first. With no open link the event is lost; nothing is queued.
void StandinCore::sendEvent(const std::string &type, Json data)
{
    const Json message = {{"method", "message"}, {"data", {{"type", type}, {"data", std::move(data)}}}, {"id", ""}, {"code", 0}};
    for (auto it = m_links.rbegin(); it != m_links.rend(); ++it) {
        if (*it && (*it)->isOpen()) {
            (*it)->writeJson(message);
            return;
        }
    }
}

void StandinCore::log(const std::string &level, const std::string &payload)
{
    if (m_logOn)
        sendEvent("log", {{"LogLevel", level}, {"Payload", payload}});
}

// Loads, checks and takes over a configuration; an empty result means success. Reading and
// validation come before any change, so a bad file leaves the old state working. A port that
// cannot be bound is reported only after the new configuration has taken effect.
std::string StandinCore::applyConfigFile(const std::string &path)
{
    Json config;
    try {
        config = readYamlFile(path);
    } catch (const std::exception &e) {
        return e.what();
    }
    if (std::string error = validate(config); !error.empty())
        return error;
    m_config = config;
    m_providersUpdatedAt = isoNow();
    loadGroups(config);
    // A configuration replaces the last one whole: one without a mixed port closes it.
    const auto port = config.find("mixed-port");
    m_mixedPort = port != config.end() && port->is_number_integer() ? port->get<int>() : 0;
    // Before startListener the port is only noted, and a failure to bind it shows up there.
    if (m_started && !listenOnMixedPort())
        return "listen on mixed port " + std::to_string(m_mixedPort) + " failed";
    return {};
}

// Brings the listener in line with m_mixedPort. True means the wanted state was reached, which
// includes having no port to open.
bool StandinCore::listenOnMixedPort()
{
    // Like the kernel, a configuration without a mixed port opens none; a port of its own would
    // be taken by whatever else runs on the machine now and then.
    if (m_mixedPort <= 0) {
        m_listener.stop();
        return true;
    }
    return m_listener.start(quint16(m_mixedPort));
}

// Returns the first problem as text, or an empty string for a valid configuration. loadGroups
// depends on what is checked here: proxies are objects, and the members of a group's list are
// strings.
std::string StandinCore::validate(const Json &config) const
{
    if (!config.is_object())
        return "configuration is not a map";
    // Names a group may list without any declaration in the configuration.
    std::set<std::string> known = {"DIRECT", "REJECT", "GLOBAL"};
    if (auto proxies = config.find("proxies"); proxies != config.end() && !proxies->is_null()) {
        if (!proxies->is_array())
            return "proxies is not a list";
        for (const auto &proxy : *proxies) {
            if (!proxy.is_object() || text(proxy, "name").empty() || text(proxy, "type").empty())
                return "proxy without name or type";
            known.insert(text(proxy, "name"));
        }
    }
    auto groups = config.find("proxy-groups");
    if (groups == config.end() || groups->is_null())
        return {};
    if (!groups->is_array())
        return "proxy-groups is not a list";
    // All group names are collected before any member is checked, so a group may list one that is
    // declared further down.
    for (const auto &group : *groups)
        if (group.is_object())
            known.insert(text(group, "name"));
    for (const auto &group : *groups) {
        if (!group.is_object() || text(group, "name").empty())
            return "proxy group without name";
        // A group without a member list passes, and so selectionOf has to cope with an empty one.
        if (auto members = group.find("proxies"); members != group.end() && members->is_array()) {
            for (const auto &member : *members)
                if (!member.is_string() || !known.count(member.get<std::string>()))
                    return "proxy group " + text(group, "name") + ": proxy " +
                           (member.is_string() ? member.get<std::string>() : member.dump()) + " not found";
        }
    }
    return {};
}

// Rebuilds the proxies and groups from a configuration that validate has accepted. Pointers from
// findGroup do not survive this call.
void StandinCore::loadGroups(const Json &config)
{
    m_proxies.clear();
    m_groups.clear();
    if (auto proxies = config.find("proxies"); proxies != config.end() && proxies->is_array()) {
        for (const auto &proxy : *proxies) {
            const Json port = proxy.value("port", Json());
            // The port may be a number or text: 443 and "443" both give 443. Anything else gives
            // 0, which testDelay answers with -1.
            m_proxies.push_back({text(proxy, "name"), proxyTypeName(text(proxy, "type")), text(proxy, "server"),
                                 port.is_number() ? port.get<int>() : port.is_string() ? std::atoi(port.get<std::string>().c_str()) : 0});
        }
    }
    if (auto groups = config.find("proxy-groups"); groups != config.end() && groups->is_array()) {
        for (const auto &group : *groups) {
            auto type = kGroupTypes.find(text(group, "type"));
            if (type == kGroupTypes.end())
                continue;
            // Only a real boolean true hides the group; the text "true" or the number 1 does not.
            Group g{text(group, "name"), type->second, {}, text(group, "url"), group.value("hidden", Json(false)) == true,
                    text(group, "icon")};
            if (auto members = group.find("proxies"); members != group.end() && members->is_array())
                for (const auto &member : *members)
                    g.members.push_back(member);
            m_groups.push_back(std::move(g));
        }
    }
    // GLOBAL is built last because it lists everything else: with a group "Auto" and proxies "A"
    // and "B" its members are DIRECT, REJECT, Auto, A, B. It is added after the loop over the
    // groups and so does not contain itself.
    Group global{"GLOBAL", "Selector", {"DIRECT", "REJECT"}, {}, false, {}};
    for (const auto &group : m_groups)
        global.members.push_back(group.name);
    for (const auto &proxy : m_proxies)
        global.members.push_back(proxy.name);
    m_groups.push_back(std::move(global));
    // Selections outlive a reload, so those whose group or member has gone are removed here;
    // otherwise selectionOf would return a name that is no longer in the group.
    for (auto it = m_selected.begin(); it != m_selected.end();) {
        const Group *group = findGroup(it->first);
        if (!group || !std::count(group->members.begin(), group->members.end(), it->second))
            it = m_selected.erase(it);
        else
            ++it;
    }
}

// Returns the first group of that name, or null. The pointer leads into m_groups and is valid
// until loadGroups runs again.
const StandinCore::Group *StandinCore::findGroup(const std::string &name) const
{
    for (const auto &group : m_groups)
        if (group.name == name)
            return &group;
    return nullptr;
}

// Only a Selector follows the stored choice. Other types, and a Selector without a choice, use
// their first member, and an empty group gives an empty name.
std::string StandinCore::selectionOf(const Group &group) const
{
    if (group.type == "Selector")
        if (auto it = m_selected.find(group.name); it != m_selected.end())
            return it->second;
    return group.members.empty() ? std::string() : group.members.front();
}

// Builds a map from name to details, and a list that fixes the order: the two built-in entries,
// the proxies, then the groups with GLOBAL last. Groups are written after proxies, so a group
// sharing a proxy's name replaces it in the map.
Json StandinCore::proxiesData() const
{
    Json proxies = Json::object();
    Json all = Json::array();
    proxies["DIRECT"] = {{"name", "DIRECT"}, {"type", "Direct"}};
    proxies["REJECT"] = {{"name", "REJECT"}, {"type", "Reject"}};
    all.push_back("DIRECT");
    all.push_back("REJECT");
    for (const auto &proxy : m_proxies) {
        proxies[proxy.name] = {{"name", proxy.name}, {"type", proxy.type}, {"server", proxy.server}, {"port", proxy.port}};
        all.push_back(proxy.name);
    }
    for (const auto &group : m_groups) {
        Json entry = {{"name", group.name}, {"type", group.type}, {"all", group.members}, {"now", selectionOf(group)}};
        if (group.hidden)
            entry["hidden"] = true;
        if (!group.url.empty())
            entry["testUrl"] = group.url;
        if (!group.icon.empty())
            entry["icon"] = group.icon;
        proxies[group.name] = entry;
        all.push_back(group.name);
    }
    return {{"proxies", proxies}, {"all", all}};
}

// Measures the time a TCP connection to the chosen node takes; the test URL is not fetched. The
// result goes out twice, as a "delay" event and then as the reply, with -1 for failure. Configured
// timeouts and fixed values, looked up by the requested name, take the place of a measurement.
void StandinCore::testDelay(const std::string &proxyName, const std::string &testUrl, int timeoutMs, Reply reply)
{
    auto finish = [this, proxyName, testUrl, reply](int value) {
        const Json delay = {{"name", proxyName}, {"url", testUrl}, {"value", value}};
        sendEvent("delay", delay);
        reply(delay.dump(), 0);
    };
    if (StandinModes::has(m_modes.delayTimeout, proxyName)) {
        QTimer::singleShot(std::max(0, timeoutMs), this, [finish] { finish(-1); });
        return;
    }
    if (auto fixed = m_modes.delayValue.find(proxyName); fixed != m_modes.delayValue.end()) {
        finish(fixed->second);
        return;
    }
    // Follow selections through nested groups to the node that carries the traffic.
    std::string name = proxyName;
    std::set<std::string> seen;
    while (const Group *group = findGroup(name)) {
        // Stops groups that select each other. With A choosing B and B choosing A, the third step
        // finds A already seen and leaves the loop; no proxy is called A, so the result is -1.
        if (!seen.insert(name).second)
            break;
        name = selectionOf(*group);
    }
    std::string host;
    int port = 0;
    // DIRECT has no server of its own, so the host of the test URL is used, with its explicit port
    // or else 443 for https and 80 otherwise. REJECT matches no proxy and ends at -1.
    if (name == "DIRECT") {
        const QUrl url(QString::fromStdString(testUrl));
        host = url.host().toStdString();
        port = url.port(url.scheme() == "https" ? 443 : 80);
    } else {
        for (const auto &proxy : m_proxies)
            if (proxy.name == name) {
                host = proxy.server;
                port = proxy.port;
            }
    }
    if (host.empty() || port <= 0 || port > 65535) {
        finish(-1);
        return;
    }
    auto *socket = new QTcpSocket(this);
    // A child of the socket, so it is deleted together with it.
    auto *timer = new QTimer(socket);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto done = std::make_shared<bool>(false);
    // Connecting, an error and the timeout compete, and aborting the socket can raise further
    // signals. The shared flag lets the first one through, so the app gets one answer.
    auto conclude = [socket, finish, done](int value) {
        if (*done)
            return;
        *done = true;
        socket->abort();
        socket->deleteLater();
        finish(value);
    };
    // At least 1, so a local connection made within the same millisecond is not reported as 0.
    connect(socket, &QTcpSocket::connected, this, [conclude, clock]() { conclude(int(std::max<qint64>(1, clock->elapsed()))); });
    connect(socket, &QTcpSocket::errorOccurred, this, [conclude](QAbstractSocket::SocketError) { conclude(-1); });
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [conclude]() { conclude(-1); });
    timer->start(std::max(1, timeoutMs));
    socket->connectToHost(QString::fromStdString(host), quint16(port));
}

// Built afresh from the current configuration at each call, and empty when it has no map of
// providers. A type of "http" is reported as "HTTP", any other or a missing one as "File"; a path
// that is not text becomes null. The update time is shared by all entries, being that of the last
// configuration applied.
Json StandinCore::providersJson() const
{
    Json list = Json::array();
    auto providers = m_config.find("proxy-providers");
    if (providers == m_config.end() || !providers->is_object())
        return list;
    for (auto &[name, provider] : providers->items()) {
        const std::string vehicle = provider.is_object() ? text(provider, "type", "file") : "file";
        Json path = provider.is_object() && provider.contains("path") ? provider["path"] : Json();
        list.push_back({{"name", name},
                        {"type", "Proxy"},
                        {"path", path.is_string() ? path : Json()},
                        {"count", 0},
                        {"subscription-info", nullptr},
                        {"vehicle-type", vehicle == "http" ? "HTTP" : "File"},
                        {"update-at", m_providersUpdatedAt}});
    }
    return list;
}

std::string StandinCore::isoNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}
