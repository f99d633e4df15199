#include "kernel_listeners.h"

#include "common/string_extension.h"

using Json = nlohmann::ordered_json;

namespace KernelListeners {

namespace {

constexpr const char *kLoopback = "127.0.0.1";

bool isLoopbackHost(std::string host)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    host = StringExtension::toLowerAscii(host);
    return host == "::1" || host == "localhost" || host.rfind("127.", 0) == 0;
}

// A listener's "listen" is a host alone; without one the kernel takes every address.
void listenerOnLoopback(Json &listener)
{
    const auto listen = listener.find("listen");
    if (listen == listener.end() || !listen->is_string() || !isLoopbackHost(listen->get<std::string>()))
        listener["listen"] = kLoopback;
}

// A tunnel as text is "network,address,target[,proxy]"; as a map its "address". Nothing when
// its address cannot be moved to the loopback address.
std::optional<Json> tunnelOnLoopback(Json tunnel)
{
    if (tunnel.is_object()) {
        const auto address = tunnel.find("address");
        if (address == tunnel.end() || !address->is_string())
            return std::nullopt;
        const auto local = loopbackAddress(StringExtension::trimSpaces(address->get<std::string>()));
        if (!local)
            return std::nullopt;
        *address = *local;
        return tunnel;
    }
    if (!tunnel.is_string())
        return tunnel;
    const std::string text = tunnel.get<std::string>();
    const auto first = text.find(',');
    if (first == std::string::npos)
        return std::nullopt;
    const auto second = text.find(',', first + 1);
    const auto end = second == std::string::npos ? text.size() : second;
    const auto local = loopbackAddress(StringExtension::trimSpaces(text.substr(first + 1, end - first - 1)));
    if (!local)
        return std::nullopt;
    return Json(text.substr(0, first + 1) + *local + text.substr(end));
}

} // namespace

std::optional<std::string> loopbackAddress(const std::string &address)
{
    const auto colon = address.rfind(':');
    if (colon == std::string::npos || colon + 1 >= address.size())
        return std::nullopt;
    if (isLoopbackHost(address.substr(0, colon)))
        return address;
    return kLoopback + address.substr(colon);
}

void guardControllers(Json &config, ExternalControllerStatus status, const std::string &secret)
{
    // The user's switch opens one controller, on the loopback address the app shows, and it asks
    // for the app's secret: a subscription's own "secret" (often empty) would let any local
    // program drive the kernel. The secret is written also while the switch is off, because
    // turning it on later reaches the kernel as a live update that keeps this file's secret.
    const bool open = status == ExternalControllerStatus::open && !secret.empty();
    config["external-controller"] = open ? std::string(externalControllerText(status)) : std::string();
    if (!secret.empty())
        config["secret"] = secret;
    // The other controllers are the subscription's alone: the Unix socket and the Windows pipe
    // ask for no secret at all, the TLS one listens where the subscription says, and the DNS
    // over HTTPS path is served by the controller without the secret.
    for (const char *key : {"external-controller-tls", "external-controller-unix", "external-controller-pipe",
                            "external-doh-server"})
        config.erase(key);
}

void keepOnLoopback(Json &config, bool allowLan)
{
    if (allowLan)
        return;
    if (auto listeners = config.find("listeners"); listeners != config.end() && listeners->is_array()) {
        for (auto &listener : *listeners)
            if (listener.is_object())
                listenerOnLoopback(listener);
    }
    if (auto tunnels = config.find("tunnels"); tunnels != config.end() && tunnels->is_array()) {
        Json kept = Json::array();
        for (const auto &tunnel : *tunnels)
            if (auto local = tunnelOnLoopback(tunnel))
                kept.push_back(std::move(*local));
        *tunnels = std::move(kept);
    }
    if (auto tuic = config.find("tuic-server"); tuic != config.end() && tuic->is_object()) {
        const auto listen = tuic->find("listen");
        const auto local = listen != tuic->end() && listen->is_string() ? loopbackAddress(listen->get<std::string>())
                                                                          : std::nullopt;
        if (local)
            *listen = *local;
        else
            config.erase(tuic);
    }
    // Inbound servers given as one address text ("ss://cipher:password@host:port"), which the
    // kernel opens whatever "allow-lan" says.
    config.erase("ss-config");
    config.erase("vmess-config");
}

} // namespace KernelListeners
