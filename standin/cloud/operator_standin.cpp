/*
 * Runs several API servers over one shared CloudOperatorApi, and a mirror server that publishes
 * the version configuration and the DDNS map. The version data is kept in m_data; a change to it
 * or to a mirror's form encodes it again for all four mirrors and stores the results as fixed
 * responses. The DDNS map is instead answered by a handler at request time, from a queue guarded
 * by m_ddnsMutex. start replaces m_data with the default, so other version data has to be
 * published after it.
 */
#include "operator_standin.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>


#include "standin_crypto.h"

#include <httplib.h>

// originCount must be at least 1, because the default data and the settings take the first origin.
// The forms stand in mirrorPath order, so the last one, bomEncrypted, belongs to the fallback.
CloudOperatorStandin::CloudOperatorStandin(int originCount, std::string key, long long now)
    : m_api(now), m_key(std::move(key)),
      m_forms{MirrorForm::encrypted, MirrorForm::encryptedString, MirrorForm::plain, MirrorForm::bomEncrypted}
{
    for (int i = 0; i < originCount; ++i)
        m_origins.push_back(std::make_unique<CloudStandin>());
    m_mirrors = std::make_unique<CloudStandin>();
}

CloudOperatorStandin::~CloudOperatorStandin()
{
    // The mirror handler uses the DDNS queue and its mutex, which are declared after m_mirrors and
    // so destroyed before it; the servers are therefore stopped while both still exist.
    stop();
}

void CloudOperatorStandin::start()
{
    for (auto &origin : m_origins) {
        origin->start();
        m_api.attach(*origin);
    }
    m_mirrors->start();
    // The handler runs on request and reads the queue in place, so DDNS changes need no republish.
    // Paths other than kDdnsPath get 404.
    m_mirrors->setApiHandler([this](const httplib::Request &, httplib::Response &res, const std::string &path) {
        if (path != kDdnsPath) {
            res.status = 404;
            return;
        }
        std::lock_guard lock(m_ddnsMutex);
        res.set_header("Connection", "close");
        // A set failure status is answered before the queue is touched, so failed requests use up
        // no body: after a return to 0 the next request gets the one that was due.
        if (m_ddnsFailureStatus) {
            res.status = m_ddnsFailureStatus;
            res.set_content("unavailable", "text/plain");
            return;
        }
        if (m_ddnsBodies.empty()) {
            res.status = 404;
            return;
        }
        // The body is copied because the erase below destroys the front element. The last one is
        // never erased: a queue of A, B answers A, B, B and so on.
        const std::string body = m_ddnsBodies.front();
        if (m_ddnsBodies.size() > 1)
            m_ddnsBodies.erase(m_ddnsBodies.begin());
        res.status = 200;
        res.set_content(body, "application/json");
    });
    // Built after the servers have started, since the data carries the origins' base addresses.
    m_data = defaultVersionData();
    republish();
}

void CloudOperatorStandin::stop()
{
    for (auto &origin : m_origins)
        origin->stop();
    m_mirrors->stop();
}

std::vector<std::string> CloudOperatorStandin::originUrls() const
{
    std::vector<std::string> urls;
    for (const auto &origin : m_origins)
        urls.push_back(origin->baseUrl());
    return urls;
}

// Indexes 0 to 2 give /mirror1 to /mirror3, and any index from 3 up gives the fallback path.
std::string CloudOperatorStandin::mirrorPath(int index)
{
    return index < 3 ? "/mirror" + std::to_string(index + 1) + "/ov_checkVersion.txt" : "/fallback/ov_checkVersion.txt";
}

std::vector<std::string> CloudOperatorStandin::primaryMirrorUrls() const
{
    return {m_mirrors->baseUrl() + mirrorPath(0), m_mirrors->baseUrl() + mirrorPath(1),
            m_mirrors->baseUrl() + mirrorPath(2)};
}

std::string CloudOperatorStandin::fallbackMirrorUrl() const
{
    return m_mirrors->baseUrl() + mirrorPath(3);
}

// Returns the bare record; republish wraps it under "data" before encoding.
CloudOperatorStandin::Json CloudOperatorStandin::defaultVersionData() const
{
    const auto origins = originUrls();
    Json d = Json::object();
    d["versionIntroduction"] = "1. 修复已知问题\n2. 提升稳定性";
    d["version"] = "6.6.0";
    d["versionCode"] = 660;
    d["forcedFlag"] = 1;
    d["updateAddress_windows"] = origins.front() + "/download/Orvane-setup.exe";
    d["title"] = "服务公告";
    d["content"] = "新节点已上线，欢迎体验。";
    d["show"] = 1;
    d["btnTitle"] = "查看详情";
    d["img_url"] = origins.front() + "/announcement";
    d["baseUrl"] = origins.front();
    d["loginDomains"] = origins;
    d["subUrl"] = origins.front();
    d["enableDdns"] = false;
    d["customerServiceUrl"] = origins.front() + "/support";
    d["telegramChannelUrl"] = origins.front() + "/channel";
    return d;
}

// The enciphered forms throw unless m_key has 16 characters. encryptedString gets its quotes from
// dumping the Base64 text as a JSON string, and bomEncrypted also ends in a newline, so a reader
// has to strip both ends before decoding.
std::string CloudOperatorStandin::encode(const Json &document, MirrorForm form) const
{
    const std::string plain = document.dump();
    const std::string bom = "\xEF\xBB\xBF";
    switch (form) {
    case MirrorForm::plain: return plain;
    case MirrorForm::encrypted: return standinEncryptVersionConfig(plain, m_key);
    case MirrorForm::encryptedString: return Json(standinEncryptVersionConfig(plain, m_key)).dump();
    case MirrorForm::bomPlain: return bom + plain;
    case MirrorForm::bomEncrypted: return bom + standinEncryptVersionConfig(plain, m_key) + "\n";
    }
    // Reached only with a value outside the enumerators, as each case returns.
    return plain;
}

// Writes all four mirror paths, so a body placed by setMirrorBody lasts only until the next
// publishVersionData, setMirrorForm or start.
void CloudOperatorStandin::republish()
{
    Json document = Json::object();
    document["data"] = m_data;
    for (int i = 0; i < 4; ++i) {
        StandinResponse response;
        response.body = encode(document, m_forms[static_cast<size_t>(i)]);
        response.contentType = "text/plain; charset=utf-8";
        response.extraHeaders.emplace_back("Connection", "close");
        m_mirrors->setResponse(mirrorPath(i), response);
    }
}

void CloudOperatorStandin::publishVersionData(const Json &data)
{
    m_data = data;
    republish();
}

void CloudOperatorStandin::setMirrorForm(int index, MirrorForm form)
{
    // at() throws for an index outside 0 to 3, before anything is republished.
    m_forms.at(static_cast<size_t>(index)) = form;
    republish();
}

// Changes neither m_data nor m_forms, so the next republish brings the regular document back.
void CloudOperatorStandin::setMirrorBody(int index, std::string body, int status)
{
    StandinResponse response;
    response.body = std::move(body);
    response.status = status;
    response.extraHeaders.emplace_back("Connection", "close");
    m_mirrors->setResponse(mirrorPath(index), response);
}

std::string CloudOperatorStandin::ddnsUrl() const
{
    return m_mirrors->baseUrl() + kDdnsPath;
}

std::string CloudOperatorStandin::encodeDdns(const Json &map, DdnsForm form, const std::string &nonce) const
{
    Json body = Json::object();
    switch (form) {
    case DdnsForm::enciphered: {
        // GCM needs exactly 12 bytes here: a shorter nonce is filled up with the character 0
        // ("abc" becomes "abc000000000") and a longer one is cut.
        const std::string iv = (nonce + std::string(12, '0')).substr(0, 12);
        body["data"] = {{"nonce", standinBase64(iv)},
                        {"ciphertext", standinBase64(standinEncryptDdnsGcm(map.dump(), m_ddnsKey, iv))}};
        break;
    }
    case DdnsForm::plainData: body["data"] = map; break;
    case DdnsForm::domains: body["domains"] = map; break;
    }
    return body.dump();
}

void CloudOperatorStandin::publishDdnsMap(const Json &map, DdnsForm form)
{
    queueDdnsBodies({encodeDdns(map, form)});
}

// Replaces what is left of the earlier queue. With an empty list the handler answers 404.
void CloudOperatorStandin::queueDdnsBodies(std::vector<std::string> bodies)
{
    std::lock_guard lock(m_ddnsMutex);
    m_ddnsBodies = std::move(bodies);
}

void CloudOperatorStandin::setDdnsFailureStatus(int status)
{
    std::lock_guard lock(m_ddnsMutex);
    m_ddnsFailureStatus = status;
}

int CloudOperatorStandin::ddnsHits() const
{
    return m_mirrors->hitCount(kDdnsPath);
}

// Hands out the same keys that encode and encodeDdns use, so the receiver can decipher what is
// served here.
CloudOperatorStandin::Json CloudOperatorStandin::operatorSettings() const
{
    const auto origins = originUrls();
    Json s = Json::object();
    s["versionMirrorUrls"] = primaryMirrorUrls();
    s["versionFallbackMirrorUrl"] = fallbackMirrorUrl();
    s["versionConfigKey"] = m_key;
    s["officialWebsiteUrl"] = origins.front();
    s["telegramChannelUrl"] = origins.front() + "/channel";
    s["ddnsDomainsUrl"] = ddnsUrl();
    s["ddnsKey"] = m_ddnsKey;
    s["customerServiceUrl"] = origins.front() + "/support";
    return s;
}

void CloudOperatorStandin::writeSignedInPreferences(const std::string &path)
{
    // Calls the API object directly, with no HTTP request. A refused login throws before the file
    // is touched.
    const auto reply = m_api.handle("POST", "/api/v1/passport/auth/login",
                                    {{"email", CloudOperatorApi::kDemoEmail}, {"password", CloudOperatorApi::kDemoPassword}},
                                    {}, {}, originUrls().front());
    const Json answer = Json::parse(reply.body);
    if (reply.status != 200 || !answer.contains("data"))
        throw std::runtime_error("the demo account cannot sign in");
    Json preferences = Json::object();
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            // Parsing without exceptions yields a discarded value on bad input, which is not an
            // object. A file that exists but is empty or broken therefore throws and keeps its
            // content, while a missing one starts from an empty object.
            preferences = Json::parse(in, nullptr, false);
            if (!preferences.is_object())
                throw std::runtime_error(path + " is not a preference file");
        }
    }
    preferences["orvane.accountEmail"] = CloudOperatorApi::kDemoEmail;
    preferences["orvane.token"] = answer["data"]["token"];
    preferences["orvane.authData"] = answer["data"]["auth_data"];
    // Owner-only before the secrets go in (a missing folder too, as the app makes its own).
    const auto folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent folder to create, and an existing folder keeps its
    // permissions.
    if (!folder.empty() && !std::filesystem::exists(folder)) {
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    }
    // Append mode creates a missing file without emptying an existing one, so the permissions can
    // be narrowed before any secret is written.
    std::ofstream(path, std::ios::app).close();
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << preferences.dump(2);
    // Flushing pushes buffered text out so that a write error shows here; a failed open is caught
    // too.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}
