// Profile update and save against a real subscription server and the real stand-in core.
#include <QFile>
#include <QFileInfo>

#include "remote_config/cloud_version_storage.h"
#include "cloud_standin.h"
#include "core/core_client.h"
#include "core/core_fixture.h"
#include "profile/profile_storage.h"
#include "profile/profile_update.h"
#include "request/request.h"
#include "support/scoped_request.h"
#include "support/temp_app_path.h"

namespace {

// Other fields keep their defaults, so neither usage nor file name is set. The test for missing
// headers relies on that.
StandinResponse answer(std::string body)
{
    StandinResponse response;
    response.body = std::move(body);
    return response;
}

// A small document whose references all resolve: the rule names the group and the group names the
// proxy. The comment on its first line would vanish if the text were parsed and written out again,
// so equality with it shows that the download is stored as it came.
const std::string kDocument = "# my subscription\n"
                              "proxies:\n"
                              "  - {name: a, type: ss, server: node.example.com, port: 443, cipher: aes-128-gcm, password: p}\n"
                              "proxy-groups:\n"
                              "  - {name: Lines, type: select, proxies: [a]}\n"
                              "rules:\n"
                              "  - MATCH,Lines\n";

// Each update here goes the whole way: a request to the subscription server, validation by the
// core, then encrypted storage in a temporary folder.
class ProfileUpdateTest : public CoreChannelTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the core is started on what it prepares, and the
        // controller then needs the running service.
        CoreChannelTest::SetUp();
        ProfileCipher::forgetKey();
        startCore();
        controller = std::make_unique<CoreClient>(*service);
        subscriptions.start();
    }
    void TearDown() override
    {
        ProfileCipher::forgetKey();
        CoreChannelTest::TearDown();
    }

    Profile profileAt(const std::string &path, std::string label = {})
    {
        Profile profile = Profile::normal(label, subscriptions.baseUrl() + path);
        return profile;
    }
    QString storedPath(const Profile &profile) { return runTask(paths.paths().getProfilePath(QString::number(profile.id))); }
    // Reads through the decrypting storage, so tests compare plain text. The file has to exist.
    std::string stored(const Profile &profile) { return runTask(ProfileStorage::readProfile(storedPath(profile))); }

    ScopedTempAppPath paths;
    ScopedSecureStore secrets;
    ScopedRequest http;
    std::unique_ptr<CoreClient> controller;
    CloudStandin subscriptions;
    // The remote configuration the rewrite reads (DDNS off until a test loads one).
    CloudVersionStorage cloud;
};

TEST_F(ProfileUpdateTest, GoodDocumentIsStoredEncryptedWithLabelAndFiguresFromTheHeaders)
{
    StandinResponse doc;
    doc.body = kDocument;
    doc.userinfo = "upload=1; download=2; total=3; expire=4";
    doc.contentDisposition = "attachment; filename*=UTF-8''Tokyo%20Lines.yaml";
    subscriptions.setResponse("/sub", doc);

    const Profile before = profileAt("/sub", "  ");
    // The switch allows the DDNS rewrite, which changes nothing here because cloud holds no data.
    // The label "  " counts as empty, so the file name from the header takes its place, with %20
    // decoded to a space.
    const Profile after = runTask(ProfileUpdate::update(before, true, &cloud, *controller));
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.label, "Tokyo Lines.yaml");
    EXPECT_EQ(after.subscriptionInfo, (SubscriptionInfo{1, 2, 3, 4}));
    EXPECT_EQ(after.lastUpdateDate, clock->now());

    // The raw bytes are read before stored() is called. readProfile encrypts a plain file in
    // place, so the other order would hide a document that had been written unencrypted.
    const QByteArray raw = [&] {
        QFile file(storedPath(after));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    EXPECT_TRUE(ProfileCipher::isEncrypted(raw.toStdString()));
    EXPECT_EQ(stored(after), kDocument);
}

TEST_F(ProfileUpdateTest, RefusedDocumentWritesNothingAndReportsTheCoresText)
{
    // Group G names a proxy that the document never defines, which the core refuses.
    subscriptions.setResponse("/bad", answer("proxy-groups:\n  - {name: G, proxies: [missing]}\n"));
    const Profile profile = profileAt("/bad", "mine");
    try {
        runTask(ProfileUpdate::update(profile, true, &cloud, *controller));
        FAIL() << "expected the core to refuse the document";
    } catch (const AppError &error) {
        EXPECT_EQ(error.message(), "proxy group G: proxy missing not found");
    }
    EXPECT_FALSE(QFileInfo::exists(storedPath(profile)));

    // A stored document survives a refused update.
    subscriptions.setResponse("/good", answer(kDocument));
    Profile good = runTask(ProfileUpdate::update(profileAt("/good"), true, &cloud, *controller));
    // The id stays the same, so this update aims at the very file that holds the good document.
    good.url = subscriptions.baseUrl() + "/bad";
    EXPECT_THROW(runTask(ProfileUpdate::update(good, true, &cloud, *controller)), AppError);
    EXPECT_EQ(stored(good), kDocument);

    // Bytes that are not UTF-8 never reach the core or the disk.
    const Profile other = profileAt("/none");
    // The byte 0xFF cannot occur in UTF-8, so the content is refused before anything is written.
    EXPECT_THROW(runTask(ProfileUpdate::saveFile(other, QByteArray("proxies: \xff\xfe"), true, &cloud, *controller)), AppError);
    EXPECT_FALSE(QFileInfo::exists(storedPath(other)));
}

TEST_F(ProfileUpdateTest, MissingHeadersGiveZeroFiguresAndTheIdAsLabel)
{
    subscriptions.setResponse("/plain", answer(kDocument));
    const Profile profile = profileAt("/plain", "  ");
    const Profile after = runTask(ProfileUpdate::update(profile, true, &cloud, *controller));
    EXPECT_EQ(after.subscriptionInfo, SubscriptionInfo{});
    // With a blank label and no file name from the server, the id is the last resort, so a profile
    // never ends up without a label.
    EXPECT_EQ(after.label, std::to_string(profile.id));
}

TEST_F(ProfileUpdateTest, ARepeatedUsageOrFileNameHeaderFailsTheUpdate)
{
    // Qt hands a repeated header over as one value joined with ", ".
    const struct
    {
        std::string header;
        std::string first;
        std::string second;
    } repeats[] = {
        {"subscription-userinfo", "upload=1; download=2; total=3; expire=4", "upload=1; download=2; total=3; expire=4"},
        {"subscription-userinfo", "upload=1; download=2; total=3; expire=4", "upload=9; download=9; total=9; expire=9"},
        {"subscription-userinfo", "upload=1", ""},
        {"content-disposition", "attachment; filename=one.yaml", "attachment"},
        {"content-disposition", "attachment; filename=\"one, two.yaml\"", "attachment; filename=three.yaml"},
        // A quoted name left open swallows the comma that joined the two.
        {"content-disposition", "attachment; filename=\"one.yaml", "attachment"},
    };
    // Even equal values or an empty second one are refused, since nothing tells which of them is
    // meant. Commas inside quotes do not separate values: in the fifth case the joined text reads
    // "one, two.yaml" in quotes, then a comma and the second value, and it is that later comma
    // that gives the repeat away.
    for (const auto &[header, first, second] : repeats) {
        SCOPED_TRACE(header + ": " + first + " | " + second);
        StandinResponse doc = answer(kDocument);
        if (header == "subscription-userinfo")
            doc.userinfo = first;
        else
            doc.contentDisposition = first;
        // The first value travels in the response's own field and the second as an extra header,
        // so the server sends the same name twice.
        doc.extraHeaders.emplace_back(header, second);
        subscriptions.setResponse("/twice", doc);
        const Profile profile = profileAt("/twice", "");
        try {
            runTask(ProfileUpdate::update(profile, true, &cloud, *controller));
            ADD_FAILURE() << "a repeated header was accepted";
        } catch (const AppError &error) {
            EXPECT_EQ(error.message(), "\"" + header + "\" header has more than one value");
        }
        // The refusal comes before storage, so no document is left behind, although its body was
        // good.
        EXPECT_FALSE(QFileInfo::exists(storedPath(profile)));
    }
}

// Figures out of range are no figures: never negative, no expiry past the year 9999.
TEST_F(ProfileUpdateTest, UsageFiguresOutOfRangeAreStoredAsNone)
{
    StandinResponse doc = answer(kDocument);
    // The total is the lowest 64-bit value, so it parses without overflow and is dropped for its
    // sign. The expiry is positive but far beyond the limit.
    doc.userinfo = "upload=-1; download=-5000; total=-9223372036854775808; expire=9300000000000000";
    subscriptions.setResponse("/far", doc);
    EXPECT_EQ(runTask(ProfileUpdate::update(profileAt("/far"), true, &cloud, *controller)).subscriptionInfo,
              SubscriptionInfo{});
    // Each figure is judged on its own: 5 and 100 stay while -1 becomes 0. The expiry 253402300799
    // is the last second of the year 9999 in UTC, so it is still accepted.
    doc.userinfo = "upload=5; download=-1; total=100; expire=253402300799";
    subscriptions.setResponse("/far", doc);
    EXPECT_EQ(runTask(ProfileUpdate::update(profileAt("/far"), true, &cloud, *controller)).subscriptionInfo,
              (SubscriptionInfo{5, 0, 100, 253402300799}));
}

TEST_F(ProfileUpdateTest, CheckAndUpdateOnlyDownloadsAMissingDocument)
{
    subscriptions.setResponse("/sub", answer(kDocument));
    // A profile made without a URL has nowhere to download from, so the check reports no change
    // and sends no request.
    Profile fileOnly = Profile::normal(std::string("imported"));
    EXPECT_EQ(runTask(ProfileUpdate::checkAndUpdateAndCopy(fileOnly, &cloud, *controller)), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(storedPath(fileOnly)));
    EXPECT_EQ(subscriptions.hits().size(), 0u);

    const Profile missing = profileAt("/sub");
    const auto updated = runTask(ProfileUpdate::checkAndUpdateAndCopy(missing, &cloud, *controller));
    ASSERT_TRUE(updated.has_value());
    EXPECT_EQ(stored(*updated), kDocument);
    // The document now exists, so the check answers with nothing and the request count stays at
    // one.
    EXPECT_EQ(runTask(ProfileUpdate::checkAndUpdateAndCopy(*updated, &cloud, *controller)), std::nullopt);
    EXPECT_EQ(subscriptions.hits().size(), 1u);
}

TEST_F(ProfileUpdateTest, AFailedUpdateLeavesNoFileSoTheNextCheckStillDownloads)
{
    // The controller reads the old document through file() before every update.
    const Profile profile = profileAt("/later");
    // Asking for the path must not create the file, because the later check takes an existing file
    // as a finished download.
    const QString path = runTask(ProfileUpdate::file(profile));
    EXPECT_EQ(path, storedPath(profile));
    EXPECT_FALSE(QFileInfo::exists(path));

    subscriptions.setResponse("/later", answer("proxy-groups:\n  - {name: G, proxies: [missing]}\n"));
    EXPECT_THROW(runTask(ProfileUpdate::update(profile, true, &cloud, *controller)), AppError);
    EXPECT_FALSE(QFileInfo::exists(path));

    subscriptions.setResponse("/later", answer(kDocument));
    // The refused attempt left nothing behind, so this check sees a missing document and downloads
    // it. A leftover file would have kept the profile without a usable document.
    const auto updated = runTask(ProfileUpdate::checkAndUpdateAndCopy(profile, &cloud, *controller));
    ASSERT_TRUE(updated.has_value());
    EXPECT_EQ(stored(*updated), kDocument);
}

TEST_F(ProfileUpdateTest, HostileFileNamesNeverFailTheUpdateNorReachTheLabel)
{
    const struct
    {
        // A broken escape such as %zz spoils the extended name, so the plain filename is used
        // instead. In the second case the carriage return, line feed and escape characters are
        // removed, while "[31m" stays because it is ordinary text without them.
        const char *disposition;
        const char *label;
    } cases[] = {
        {"attachment; filename*=UTF-8''bad%zz.yaml; filename=plain.yaml", "plain.yaml"},
        {"attachment; filename*=UTF-8''Lines%0D%0A%1B%5B31mred%1B%5B0m.yaml", "Lines[31mred[0m.yaml"},
        // Bidirectional overrides and isolates would show "gpj.exe" reversed, as a picture.
        {"attachment; filename*=UTF-8''%E2%80%AEgpj.exe%E2%81%A6x%E2%80%AA%E2%80%AB%E2%80%AC%E2%80%AD%E2%81%A7%E2%81%A8%E2%81%A9",
         "gpj.exex"},
        {"attachment; filename=\"a, b.yaml\"", "a, b.yaml"},
    };
    // In the third case nine invisible direction marks go and the visible letters keep their
    // order, leaving "gpj.exe" and "x". The last name has a comma inside quotes, which is one
    // header value and not a repeated header.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.disposition);
        StandinResponse doc = answer(kDocument);
        doc.contentDisposition = c.disposition;
        subscriptions.setResponse("/named", doc);
        // The profile is made without a label, so what the server named shows up in the result.
        const Profile after = runTask(ProfileUpdate::update(profileAt("/named"), true, &cloud, *controller));
        EXPECT_EQ(stored(after), kDocument);
        EXPECT_EQ(after.label, c.label);
    }
}

TEST_F(ProfileUpdateTest, DdnsRewriteRunsBeforeValidationWhenTheFeatureIsOn)
{
    subscriptions.setResponse("/sub", answer(kDocument));
    CloudVersionData data;
    data.enableDdns = true;
    // The rewrite needs both the feature flag from the model and an address for the host in the
    // map.
    cloud.model = CloudVersionModel{data};
    cloud.ddnsDomainMap = {{"node.example.com", "10.1.2.3"}};

    const Profile after = runTask(ProfileUpdate::update(profileAt("/sub"), true, &cloud, *controller));
    std::string expected = kDocument;
    // The replaced text is 24 characters long: 8 for "server: " with its space and 16 for the host
    // name. The address is written in quotes, and the rest of the document, comment included, must
    // stay as it was.
    expected.replace(expected.find("server: node.example.com"), 24, "server: \"10.1.2.3\"");
    EXPECT_EQ(stored(after), expected);
    // The assigned address is also noted under the proxy's name, "a", not under its host.
    EXPECT_EQ(cloud.ddnsNodeAssignedHosts["a"], "10.1.2.3");

    // Without the switch the document is stored as downloaded.
    const Profile untouched = runTask(ProfileUpdate::update(profileAt("/sub"), false, &cloud, *controller));
    // The flag and the map are still set, so it is the switch alone that keeps the host name in
    // place.
    EXPECT_EQ(stored(untouched), kDocument);
}

} // namespace
