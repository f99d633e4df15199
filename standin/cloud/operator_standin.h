#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud_standin.h"
#include "operator_api.h"

// The operator's whole cloud on loopback: the API on several origins (separate ports, one shared
// state), and a mirror server publishing the remote version configuration at three primary
// mirrors and a fallback mirror, each in a form of its own (plain or enciphered).
class CloudOperatorStandin
{
public:
    using Json = nlohmann::ordered_json;

    enum class MirrorForm {
        plain,           // the JSON document
        encrypted,       // Base64 of AES-128-ECB
        encryptedString, // the cipher text wrapped in a JSON string
        bomPlain,        // the JSON document after a byte-order mark
        bomEncrypted,    // the cipher text after a byte-order mark
    };

    // The key the operator enciphers with (the app's default operator setting).
    static constexpr const char *kDefaultKey = "Ov7kQ2mX9pL4sT1z";

    explicit CloudOperatorStandin(int originCount = 2, std::string key = kDefaultKey,
                                  long long now = CloudOperatorApi::kFixedNow);
    ~CloudOperatorStandin();

    // Starts every origin and the mirror server; publishes the default configuration.
    void start();
    void stop();

    CloudOperatorApi &api() { return m_api; }
    int originCount() const { return static_cast<int>(m_origins.size()); }
    CloudStandin &origin(int index) { return *m_origins.at(static_cast<size_t>(index)); }
    CloudStandin &mirrors() { return *m_mirrors; }
    std::vector<std::string> originUrls() const;

    // Three primary mirrors, then the fallback.
    std::vector<std::string> primaryMirrorUrls() const;
    std::string fallbackMirrorUrl() const;
    static std::string mirrorPath(int index);

    // The configuration's data record the stand-in publishes by default: every origin as a login
    // domain, the first as baseUrl, the announcement and support fields filled.
    Json defaultVersionData() const;
    // Publishes a document on every mirror (in each mirror's form).
    void publishVersionData(const Json &data);
    void setMirrorForm(int index, MirrorForm form);
    // Serves this raw body at a mirror instead (failures, odd shapes).
    void setMirrorBody(int index, std::string body, int status = 200);
    // The body a mirror serves for a document in a form.
    std::string encode(const Json &document, MirrorForm form) const;

    // The DDNS domain map, served at ddnsUrl() on the mirror server in one of three forms.
    enum class DdnsForm {
        enciphered, // {"data": {"nonce", "ciphertext"}}: AES-256-GCM under the DDNS key
        plainData,  // {"data": map}
        domains,    // {"domains": map}
    };
    // The DDNS key the app ships (Base64 of 32 bytes).
    static constexpr const char *kDefaultDdnsKey = "0VKGpB1d9y9k3mV0/PVNj/w6JgDQ2iwxkgB+tzp1Lmg=";
    static constexpr const char *kDdnsPath = "/ddns/domains";
    std::string ddnsUrl() const;
    // The body of a map in a form (a fixed nonce unless one is given).
    std::string encodeDdns(const Json &map, DdnsForm form, const std::string &nonce = "orvane-nonce") const;
    // Every request gets this map until another is published.
    void publishDdnsMap(const Json &map, DdnsForm form = DdnsForm::enciphered);
    // Answers in turn, one per request; the last one stays (the map changes between requests).
    void queueDdnsBodies(std::vector<std::string> bodies);
    // Requests for the map fail with this status (0: they are answered again).
    void setDdnsFailureStatus(int status);
    int ddnsHits() const;

    // Operator settings that point the app at this stand-in (the override file's content).
    Json operatorSettings() const;

    // Signs the demo account in and merges its sign-in keys (e-mail, token, authorization value)
    // into the app's preference file at `path` (created with its folder when missing, mode 0600), so the app
    // starts signed in. The app's store keeps its keys under the "orvane." prefix and encrypts the
    // two secrets the first time it reads them.
    void writeSignedInPreferences(const std::string &path);

private:
    void republish();

    CloudOperatorApi m_api;
    std::string m_key;
    std::vector<std::unique_ptr<CloudStandin>> m_origins;
    std::unique_ptr<CloudStandin> m_mirrors;
    std::vector<MirrorForm> m_forms;
    Json m_data;
    std::string m_ddnsKey = kDefaultDdnsKey;
    mutable std::mutex m_ddnsMutex;
    std::vector<std::string> m_ddnsBodies;
    int m_ddnsFailureStatus = 0;
};
