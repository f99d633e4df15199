/*
 * Exercises how the cloud client arrives at the address it calls. A version document is fetched
 * from a row of mirrors and decoded from plain or encrypted form; its login domains are
 * normalised, probed and reduced to one base address, kept in client->baseUrl and in the baseUrl
 * preference. The fixture's tests build on state left by their own earlier steps, so the order of
 * statements matters. The plain TEST cases at the end check the address rules, the record's JSON
 * mapping and the clearing of DDNS state.
 */
#include <gtest/gtest.h>

#include "cloud/aes_util.h"
#include "cloud/cloud_errors.h"
#include "cloud_test_support.h"
#include "standin_crypto.h"

namespace {

using MirrorForm = CloudOperatorStandin::MirrorForm;

class CloudBaseUrlTest : public CloudFixture
{
};

TEST_F(CloudBaseUrlTest, TheConfigurationDecodesInEveryPublishedForm)
{
    const MirrorForm forms[] = {MirrorForm::plain, MirrorForm::encrypted, MirrorForm::encryptedString, MirrorForm::bomPlain, MirrorForm::bomEncrypted};
    for (const auto form : forms) {
        SCOPED_TRACE(static_cast<int>(form));
        cloud.setMirrorForm(0, form);
        const CloudVersionModel model = runTask(client->fetchVersion());
        ASSERT_TRUE(model.data);
        EXPECT_EQ(model.data->version, "6.6.0");
        EXPECT_EQ(model.data->loginDomains, cloud.originUrls());
        EXPECT_EQ(model.data->show, Json(1));
        // Mirror 0 alone changes its form, so no hit on mirror 1 proves that the first answer was
        // decoded and not passed over. Without this check a form that failed to decode could still
        // pass on the next mirror's copy.
        EXPECT_EQ(cloud.mirrors().hitCount(CloudOperatorStandin::mirrorPath(1)), 0);
    }
}

TEST_F(CloudBaseUrlTest, BrokenMirrorsAreSkippedUntilTheFallback)
{
    cloud.setMirrorBody(0, "   ");
    // This is valid base64, but it decodes to 15 bytes. AES works on 16-byte blocks, so the text
    // cannot be ciphertext, and the log names the length.
    cloud.setMirrorBody(1, standinBase64(std::string(15, 'x')));
    cloud.setMirrorBody(2, "{}", 503);
    const CloudVersionModel model = runTask(client->fetchVersion());
    ASSERT_TRUE(model.data);
    EXPECT_TRUE(log.contains("empty version response"));
    EXPECT_TRUE(log.contains("invalid AES ciphertext length: 15"));
    // Mirrors without a retry rule get three attempts each.
    EXPECT_EQ(cloud.mirrors().hitCount(CloudOperatorStandin::mirrorPath(2)), 3);
    EXPECT_TRUE(log.contains("👉 兜底配置 URL: "));

    // Everything down: the stored document comes back; with nothing stored, an empty one.
    cloud.setMirrorBody(3, "nope", 404);
    versionStorage.model = model;
    EXPECT_EQ(runTask(client->fetchVersion()), model);
    versionStorage.clear();
    EXPECT_EQ(runTask(client->fetchVersion()), CloudVersionModel{});
}

TEST_F(CloudBaseUrlTest, RefreshProbesTheDomainsAndRemembersTheChoice)
{
    Json data = cloud.defaultVersionData();
    // Duplicates by trailing slashes and blanks count once; a dead and a non-https one drop out.
    const std::string dead = "http://127.0.0.1:" + std::to_string(refusedPort());
    // Five entries plus baseUrl leave three candidates: the two spellings of origin(1) merge,
    // cloud.example.com and the blank entry go, and dead stays in to fail its probe. That is the 3
    // in the probing message below.
    data["loginDomains"] = Json::array({" " + origin(1) + "// ", origin(1), dead, "http://cloud.example.com", "  "});
    data["baseUrl"] = origin(0) + "/";
    cloud.publishVersionData(data);
    runTask(client->refreshBaseUrl());
    EXPECT_EQ(client->baseUrl, origin(1));
    EXPECT_EQ(store().getString("baseUrl"), origin(1));
    EXPECT_TRUE(log.contains("🔎 探测登录线路 (3 条)…"));
    EXPECT_TRUE(log.contains("⛔ 域名不可用: " + dead));
    EXPECT_TRUE(versionStorage.data());

    // Excluding by a full address with a path excludes the origin.
    runTask(client->refreshBaseUrl({origin(1) + "/api/v1/user/info"}));
    EXPECT_EQ(client->baseUrl, origin(0));

    // Every probe failing without exclusions: the configured address, remembered.
    cloud.origin(0).setResponse(CloudRequest::kProbePath, answer(R"({"data":{}})"));
    cloud.origin(1).setResponse(CloudRequest::kProbePath, answer("[1]"));
    runTask(client->refreshBaseUrl());
    EXPECT_EQ(client->baseUrl, origin(0));
    EXPECT_TRUE(log.contains("⚠️ 候选线路均不可达，回退 baseUrl: " + origin(0)));

    // With the remembered one excluded and nothing else, the previous address stays.
    client->baseUrl = origin(1);
    // Both probes still fail from the step above, and the fallback, origin(0), is itself excluded.
    // The refresh then logs a failure and leaves baseUrl as it was rather than emptying it.
    runTask(client->refreshBaseUrl({origin(0)}));
    EXPECT_EQ(client->baseUrl, origin(1));
    EXPECT_TRUE(log.contains("❌ 刷新 BaseUrl 失败: 没有不同于失败线路的可用登录域名"));
}

// Two refreshes overlap: the older is held at its mirror request while the newer runs to its end.
// Refreshes are numbered by generation, and the one that finds itself overtaken drops its result,
// so a slow answer cannot overwrite a fresher choice.
TEST_F(CloudBaseUrlTest, AnOlderRefreshThatEndsLastWritesNothing)
{
    StandinFault hold;
    hold.hold = true;
    hold.remaining = 1;
    cloud.mirrors().setFault(hold);
    // The lambda is a coroutine that captures by reference, and its captures live in the closure
    // object, not in the coroutine frame. Keeping it in a named variable lets the closure outlive
    // the suspended task.
    auto refresh = [&]() -> QCoro::Task<bool> {
        auto pending = client->refreshBaseUrl();
        co_await std::move(pending);
        co_return true;
    };
    auto older = start(refresh());
    // The older refresh has to be caught at the server first; otherwise the newer one could take
    // the single hold and the roles would be reversed.
    ASSERT_TRUE(waitUntil([&] { return cloud.mirrors().inFlight() == 1; }));
    Json data = cloud.defaultVersionData();
    data["loginDomains"] = Json::array({origin(1)});
    cloud.publishVersionData(data);
    runTask(client->refreshBaseUrl());
    EXPECT_EQ(client->baseUrl, origin(1));
    cloud.mirrors().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return older->done; }));
    EXPECT_EQ(client->baseUrl, origin(1));
    EXPECT_TRUE(log.contains("⏭️ 忽略已过期的 BaseUrl"));
    EXPECT_EQ(client->baseUrlRefreshGeneration(), 2);
}

TEST_F(CloudBaseUrlTest, PrimingAndClearingTheRememberedAddress)
{
    store().setString("baseUrl", origin(1) + "/");
    runTask(client->primeBaseUrlFromCache());
    EXPECT_EQ(client->baseUrl, origin(1));
    store().setString("baseUrl", origin(0));
    // baseUrl is already set, so priming leaves it alone even though the preference now names
    // origin(0).
    runTask(client->primeBaseUrlFromCache());
    EXPECT_EQ(client->baseUrl, origin(1));
    runTask(client->clearBaseUrlCache());
    EXPECT_EQ(client->baseUrl, "");
    EXPECT_FALSE(store().getString("baseUrl"));
    // The first call with no address refreshes first.
    signInDemo();
    EXPECT_EQ(runTask(client->getUserBalance()), 1250);
    EXPECT_EQ(client->baseUrl, origin(0));
}

TEST_F(CloudBaseUrlTest, NoConfigurationMeansNoAddressAndAPlainError)
{
    for (int i = 0; i < 4; ++i)
        cloud.setMirrorBody(i, "gone", 404);
    const auto error = failureOf(client->getUserBalance());
    EXPECT_EQ(CloudRequest::errorMessage(error), "BaseUrl 未初始化，请先调用 refreshBaseUrl()");
    EXPECT_TRUE(log.contains("版本配置未提供可用的备用登录域名"));
}

TEST(CloudBaseUrlRules, CandidatesAndProbeAnswers)
{
    EXPECT_EQ(CloudRequest::_normalizeBaseUrl("  https://a.example/api/// "), "https://a.example/api");
    EXPECT_EQ(CloudRequest::_uniqueNormalizedBaseUrls({"https://a/", " https://a", "", "https://b"}, std::string("https://a//")),
              (std::vector<std::string>{"https://a", "https://b"}));
    EXPECT_EQ(CloudRequest::_uniqueNormalizedBaseUrls({"https://b"}, std::string("https://c")),
              (std::vector<std::string>{"https://b", "https://c"}));

    struct Case
    {
        int status;
        const char *body;
        bool valid;
    };
    // A probe passes when the status is good and a JSON object carries something under data,
    // message or status. An empty object or a blank string counts as nothing, but false is a value
    // and passes. Arrays and text that is not JSON fail, and a status of 503 or 0 fails even with
    // a filled body.
    const Case cases[] = {
        {200, R"({"data":{}})", false},         {200, R"({"data":false})", true},
        {200, R"({"message":"Success"})", true}, {200, R"([{"data":1}])", false},
        {200, "hello", false},                  {503, R"({"data":{"a":1}})", false},
        {200, R"({"status":1})", true},         {200, R"({"data":"  "})", false},
        {200, "{}", false},                     {0, R"({"data":1})", false},
    };
    for (const auto &c : cases) {
        HttpResponse response;
        response.statusCode = c.status;
        response.body = c.body;
        EXPECT_EQ(CloudRequest::_isValidConfigProbeResponse(response), c.valid) << c.status << " " << c.body;
    }
}

TEST(CloudVersionRecord, DecodingAndTheRecordsRules)
{
    const std::string key = CloudOperatorStandin::kDefaultKey;
    const std::string plain = R"({"data":{"version":"6.7.0","enableDdns":"TRUE"}})";
    const std::string cipher = standinEncryptVersionConfig(plain, key);
    EXPECT_EQ(AESUtil::decryptAES(cipher, key), plain);
    // Another key: the padding does not check out.
    EXPECT_THROW(AESUtil::decryptAES(cipher, "0123456789abcdef"), CloudFormatError);
    try {
        AESUtil::decryptAES("not base64!!", key);
        FAIL();
    } catch (const CloudFormatError &e) {
        EXPECT_NE(std::string(e.what()).find("invalid AES ciphertext base64"), std::string::npos);
    }
    EXPECT_EQ(CloudRequest::_decodeVersionResponse(QByteArray::fromStdString("\xEF\xBB\xBF " + plain)).data->version, "6.7.0");
    EXPECT_THROW(CloudRequest::_decodeVersionResponse(" \n "), CloudFormatError);
    EXPECT_THROW(CloudRequest::_decodeVersionResponse(QByteArray::fromStdString(standinEncryptVersionConfig("[1]", key))),
                 CloudFormatError);

    struct Case
    {
        const char *data;
        bool enableDdns;
    };
    // The flag is on for true, for the number 1 in integer or real form, and for the word True as
    // text. The string "1" is off, although the number 1 is on.
    const Case ddns[] = {{R"({"enableDdns":true})", true},  {R"({"enableDdns":1})", true},
                         {R"({"enableDdns":"True"})", true}, {R"({"enableDdns":"1"})", false},
                         {R"({"enableDdns":0})", false},     {R"({"enableDdns":false})", false},
                         {"{}", false},                      {R"({"enableDdns":1.0})", true}};
    for (const auto &c : ddns)
        EXPECT_EQ(fromJson<CloudVersionData>(Json::parse(c.data)).enableDdns, c.enableDdns) << c.data;

    // A null under the first name lets the alias supply the value, as with loginDomains and
    // updateAddress_mac_arm64. In string lists blank entries are dropped and numbers become text,
    // so 7 is read as "7".
    const auto aliased = fromJson<CloudVersionData>(Json::parse(
        R"({"loginDomains":null,"login_domains":["https://a"," ",7],"updateAddressMacApple":"m","updateAddress_mac_arm64":null,)"
        R"("customer_service_url":"cs","replace_node_domain_protocols":["ss",1]})"));
    EXPECT_EQ(aliased.loginDomains, (std::vector<std::string>{"https://a", "7"}));
    EXPECT_EQ(aliased.updateAddress_mac_arm64, "m");
    EXPECT_EQ(aliased.customerServiceUrl, "cs");
    EXPECT_EQ(aliased.replaceNodeDomainProtocols, (std::vector<std::string>{"ss", "1"}));
    EXPECT_EQ(fromJson<CloudVersionData>(Json::parse(R"({"loginDomains":["x"],"login_domains":["y"]})")).loginDomains,
              (std::vector<std::string>{"x"}));
    EXPECT_THROW(fromJson<CloudVersionData>(Json::parse(R"({"version":6})")), CloudFormatError);
    EXPECT_THROW(fromJson<CloudVersionModel>(Json::parse(R"({"data":[1]})")), CloudFormatError);

    // Written back under first names in table order, nulls included, integers and reals kept.
    const auto written = toJson(fromJson<CloudVersionModel>(Json::parse(
        R"({"data":{"show":1,"forcedFlag":2.0,"login_domains":["a"],"nodeName03":["n"],"extra":true}})")));
    const Json data = written["data"];
    // Four known keys went in and 29 come out, because absent fields are written too; the unknown
    // key extra is dropped.
    EXPECT_EQ(data.size(), 29u);
    EXPECT_EQ(data.begin().key(), "versionIntroduction");
    EXPECT_EQ(data["show"].dump(), "1");
    EXPECT_EQ(data["forcedFlag"].dump(), "2.0");
    EXPECT_EQ(data["loginDomains"], Json::array({"a"}));
    EXPECT_EQ(data["enableDdns"], false);
    EXPECT_FALSE(data.contains("extra"));
    EXPECT_EQ(toJson(fromJson<CloudVersionModel>(written)), written);
    EXPECT_EQ(toJson(CloudVersionModel{}), Json::object());
}

TEST(CloudVersionRecord, ClearingTheDdnsStateRemovesItsPreference)
{
    ScopedTempAppPath env;
    ScopedSecureStore secrets;
    PreferenceFileStore::resetCache();
    Preferences prefs{env.paths()};
    setPreferences(&prefs);
    auto store = runTask(prefs.getInstance());
    CloudRequest cloud;
    CloudVersionStorage storage;
    cloud.setVersionStorage(&storage);
    store->setString("ddns_domain_map", "{}");
    // No DDNS state is held yet, so the answer is false, but the leftover preference is removed
    // all the same.
    EXPECT_FALSE(runTask(cloud.clearDdnsState()));
    EXPECT_FALSE(store->contains("ddns_domain_map"));
    storage.ddnsRoundRobinPositions["a.example"] = 2;
    storage.model = CloudVersionModel{CloudVersionData{}};
    EXPECT_TRUE(runTask(cloud.clearDdnsState()));
    EXPECT_TRUE(storage.ddnsRoundRobinPositions.empty());
    EXPECT_TRUE(storage.model.has_value());
    // prefs lives on this stack frame, so the global pointer to it is withdrawn before it goes out
    // of scope.
    setPreferences(nullptr);
    PreferenceFileStore::resetCache();
}

} // namespace
