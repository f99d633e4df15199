#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "control_link.h"
#include "mixed_listener.h"
#include "standin_modes.h"
#include "yaml_json.h"

// The stand-in core: answers every call of the control channel, keeps the applied configuration
// with its groups and selections, measures latency with real TCP connects, and runs the mixed
// listener while started.
class StandinCore : public QObject
{
    Q_OBJECT
public:
    StandinCore(quint16 controlPort, StandinModes modes, QObject *parent = nullptr);

private:
    using Reply = std::function<void(Json data, int code)>;

    struct Group
    {
        std::string name;
        std::string type; // one of the five group types
        std::vector<std::string> members;
        std::string url;
        bool hidden = false;
        std::string icon;
    };
    struct Node
    {
        std::string name;
        std::string type;
        std::string server;
        int port = 0;
    };

    void openLink();
    void onLinkClosed();
    void onLine(ControlLink &link, const QByteArray &line);
    void handle(const std::string &method, const Json &data, Reply reply);
    void sendEvent(const std::string &type, Json data);
    void log(const std::string &level, const std::string &payload);

    std::string applyConfigFile(const std::string &path);
    // Listens on the configured mixed port, or on none when the configuration names none.
    bool listenOnMixedPort();
    std::string validate(const Json &config) const;
    void loadGroups(const Json &config);
    Json proxiesData() const;
    std::string selectionOf(const Group &group) const;
    const Group *findGroup(const std::string &name) const;
    void testDelay(const std::string &proxyName, const std::string &testUrl, int timeoutMs, Reply reply);
    Json providersJson() const;
    static std::string isoNow();

    quint16 m_controlPort;
    StandinModes m_modes;
    std::vector<QPointer<ControlLink>> m_links;
    bool m_everConnected = false;
    std::vector<std::function<void()>> m_held;

    std::string m_homeDir;
    bool m_init = false;
    bool m_logOn = false;
    bool m_started = false;
    Json m_config = Json::object();
    std::vector<Node> m_proxies;
    std::vector<Group> m_groups;
    std::map<std::string, std::string> m_selected;
    std::string m_testUrl = "https://www.gstatic.com/generate_204";
    int m_mixedPort = 0;
    MixedListener m_listener;
    TrafficCounters m_lastSample;
    TrafficCounters m_totalBase;
    int m_connectionSeq = 0;
    std::string m_providersUpdatedAt = isoNow();
};
