/*
 * Checks that a profile document lies encrypted on disk and comes back unchanged, and what a read
 * does with plain, older or damaged files. Tests write through ProfileStorage or put raw text in
 * the file's place, read it back, and then look at the bytes on disk, since a read may rewrite the
 * file. Damage is made by decoding the payload with ProfileCipher, editing it and encoding it
 * again. The key derives from a secret in the secure store and is remembered between calls, so it
 * has to be forgotten wherever a test needs it derived afresh.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "common/app_error.h"
#include "profile/profile_storage.h"
#include "support/async_test.h"
#include "support/test_files.h"
#include "support/temp_app_path.h"

namespace {

// Re-encodes a file's payload after `edit` changed it (tampering that keeps the format valid).
std::string tamper(const std::string &fileText, const std::function<void(nlohmann::ordered_json &)> &edit)
{
    // The payload is JSON in Base64 behind a tag. The ordered JSON type keeps untouched members in
    // their place.
    auto payload = ProfileCipher::decodePayload(fileText);
    edit(payload);
    return std::string(ProfileCipher::kTag) + QByteArray::fromStdString(payload.dump()).toBase64().toStdString();
}

// Flipping the lowest bit changes the byte whatever its value, 0x41 to 0x40 for instance, and
// keeps the length, so a failed read is due to content and not to size. The input must decode to
// at least one byte.
std::string flipFirstByte(const std::string &base64)
{
    QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(base64));
    bytes[0] = static_cast<char>(bytes[0] ^ 0x01);
    return bytes.toBase64().toStdString();
}

class ProfileStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A key remembered from an earlier test would belong to that test's secret and not to the
        // one in this store.
        ProfileCipher::forgetKey();
        file = runTask(env.paths().getProfilePath("42"));
    }
    void TearDown() override { ProfileCipher::forgetKey(); }

    QString runtimeFolder() { return QDir(runTask(env.paths().tempPath())).filePath("profiles-runtime"); }

    ScopedTempAppPath env;
    ScopedSecureStore secrets;
    QString file;
    // The password holds a non-ASCII letter as two UTF-8 bytes, so a round trip that changed the
    // encoding would show.
    const std::string doc = "proxies:\n  - {name: a, server: h, port: 1, password: \"s3cr\xC3\xA9t\"}\n";
};

TEST_F(ProfileStorageTest, WritesTheTaggedFormatAndReadsItBack)
{
    runTask(ProfileStorage::writeProfile(file, doc));
    const std::string first = readAll(file).toStdString();
    runTask(ProfileStorage::writeProfile(file, doc));
    const std::string second = readAll(file).toStdString();
    EXPECT_NE(first, second); // a fresh IV every time
    EXPECT_EQ(runTask(ProfileStorage::readProfile(file)), doc);

    ASSERT_TRUE(ProfileCipher::isEncrypted(second));
    EXPECT_EQ(second.find_first_of(" \n"), std::string::npos);
    auto payload = ProfileCipher::decodePayload(second);
    std::vector<std::string> keys;
    for (auto &[k, v] : payload.items())
        keys.push_back(k);
    // Keys are compared in file order, so moving a member fails here too.
    EXPECT_EQ(keys, (std::vector<std::string>{"key", "iv", "data", "mac"}));
    EXPECT_EQ(payload["key"], "device");
    // Sizes are taken after Base64 decoding, since the text form is longer than the bytes it
    // stands for.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(payload["iv"].get<std::string>())).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(payload["mac"].get<std::string>())).size(), 32);
    // The plain text is nowhere in the file.
    EXPECT_EQ(second.find("proxies"), std::string::npos);
    // Owner access alone, for the file as well as its folder.
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(file).path()), 0700u);
    // The secret is 32 bytes in Base64: 32 bytes make 11 groups of three, the last one padded, and
    // 11 times 4 characters is 44.
    EXPECT_EQ(secrets.store.items().at(ProfileCipher::kSecretItem).size(), 44u);
}

TEST_F(ProfileStorageTest, EmptyDocumentIsOneBlock)
{
    runTask(ProfileStorage::writeProfile(file, ""));
    auto payload = ProfileCipher::decodePayload(readAll(file).toStdString());
    // Padding fills a whole 16-byte block even when there is no text, so an empty document still
    // has data to check.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(payload["data"].get<std::string>())).size(), 16);
    EXPECT_EQ(runTask(ProfileStorage::readProfile(file)), "");
}

TEST_F(ProfileStorageTest, TamperedFilesFailAndStayAsTheyWere)
{
    runTask(ProfileStorage::writeProfile(file, doc));
    const std::string good = readAll(file).toStdString();
    struct Case
    {
        const char *name;
        std::string text;
        std::string error; // empty: any error
    };
    // The cases that name an error have a well-formed payload whose check fails, and all of them
    // give the same message. In the others the payload itself is malformed, and just the AppError
    // type is required; another exception type would escape the catch below and fail the test.
    const Case cases[] = {
        {"ciphertext byte", tamper(good, [](auto &p) { p["data"] = flipFirstByte(p["data"]); }), ProfileCipher::kInvalidContent},
        {"mac byte", tamper(good, [](auto &p) { p["mac"] = flipFirstByte(p["mac"]); }), ProfileCipher::kInvalidContent},
        {"short mac", tamper(good, [](auto &p) { p["mac"] = "AAAA"; }), ProfileCipher::kInvalidContent},
        {"iv of another write", tamper(good, [](auto &p) { p["iv"] = QByteArray(16, 'x').toBase64().toStdString(); }), ProfileCipher::kInvalidContent},
        {"missing iv", tamper(good, [](auto &p) { p.erase("iv"); }), ""},
        {"mac not text", tamper(good, [](auto &p) { p["mac"] = 5; }), ""},
        {"payload not base64", std::string(ProfileCipher::kTag) + "%%%", ""},
        {"payload not an object", std::string(ProfileCipher::kTag) + QByteArray("[1,2]").toBase64().toStdString(), ""},
        {"payload not json", std::string(ProfileCipher::kTag) + QByteArray("{oops").toBase64().toStdString(), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(file, QByteArray::fromStdString(c.text));
        try {
            runTask(ProfileStorage::readProfile(file));
            ADD_FAILURE() << "read succeeded";
        } catch (const AppError &e) {
            if (!c.error.empty()) {
                EXPECT_EQ(e.message(), c.error);
            }
        }
        // A failed read must not rewrite the file, or the user's one copy would be lost.
        EXPECT_EQ(readAll(file).toStdString(), c.text);
    }
}

TEST_F(ProfileStorageTest, PlainFilesAreReturnedAndEncryptedInPlace)
{
    // The second text has the tag after a leading space. The tag counts at the very start alone,
    // so this is still a plain document and must come back with its space.
    for (const std::string &plain : {doc, std::string(" ") + ProfileCipher::kTag + "not really"}) {
        writeRaw(file, QByteArray::fromStdString(plain));
        EXPECT_EQ(runTask(ProfileStorage::readProfile(file)), plain);
        const std::string now = readAll(file).toStdString();
        EXPECT_TRUE(ProfileCipher::isEncrypted(now));
        EXPECT_EQ(runTask(ProfileStorage::readProfile(file)), plain);
        // Every write takes a fresh IV, so identical text proves that the second read wrote
        // nothing.
        EXPECT_EQ(readAll(file).toStdString(), now); // a device-key file is not rewritten
    }
}

TEST_F(ProfileStorageTest, TrailingWhiteSpaceAfterThePayloadIsIgnored)
{
    runTask(ProfileStorage::writeProfile(file, doc));
    writeRaw(file, readAll(file) + "\r\n  \n");
    EXPECT_EQ(runTask(ProfileStorage::readProfile(file)), doc);
}

TEST_F(ProfileStorageTest, LegacyKeyFilesAreConvertedToTheDeviceKey)
{
    const std::string legacy = ProfileCipher::encryptWithKey(ProfileCipher::legacyKey(), doc, "legacy");
    // Without "key" the payload does not say which key it was made with, so the read has to find
    // out by trying.
    const std::string noKeyLegacy = tamper(legacy, [](auto &p) { p.erase("key"); });
    for (const std::string &text : {legacy, noKeyLegacy}) {
        writeRaw(file, QByteArray::fromStdString(text));
        EXPECT_EQ(runTask(ProfileStorage::readProfile(file)), doc);
        // The read itself moved the file to the device key, so the legacy key is not needed for it
        // again.
        EXPECT_EQ(ProfileCipher::decodePayload(readAll(file).toStdString())["key"], "device");
    }
    // Without "key" but under the device key: read directly, file left as it was.
    runTask(ProfileStorage::writeProfile(file, doc));
    const std::string noKeyDevice = tamper(readAll(file).toStdString(), [](auto &p) { p.erase("key"); });
    writeRaw(file, QByteArray::fromStdString(noKeyDevice));
    EXPECT_EQ(runTask(ProfileStorage::readProfile(file)), doc);
    // The file already uses the device key, so the absent member is no reason to rewrite it.
    EXPECT_EQ(readAll(file).toStdString(), noKeyDevice);
    // A legacy-tagged file that fails both keys keeps its content.
    const std::string broken = tamper(legacy, [](auto &p) { p["data"] = flipFirstByte(p["data"]); });
    writeRaw(file, QByteArray::fromStdString(broken));
    EXPECT_THROW(runTask(ProfileStorage::readProfile(file)), AppError);
    EXPECT_EQ(readAll(file).toStdString(), broken);
}

TEST_F(ProfileStorageTest, PlainCopyLivesOnlyWhileTheActionRuns)
{
    runTask(ProfileStorage::writeProfile(file, doc));
    QString seen;
    // The action gets the path of a decrypted copy, and its result becomes the result of the call.
    // The lambda is a coroutine that captures by reference, which works because runTask finishes
    // it within this statement.
    const int answer = runTask(ProfileStorage::withTemporaryPlainProfile<int>(file, [&](QString copy) -> QCoro::Task<int> {
        seen = copy;
        EXPECT_EQ(readAll(copy).toStdString(), doc);
        EXPECT_EQ(modeOf(copy), 0600u);
        EXPECT_EQ(QFileInfo(copy).path(), runtimeFolder());
        EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(QFileInfo(file).completeBaseName() + "-"));
        co_return 7;
    }));
    EXPECT_EQ(answer, 7);
    EXPECT_FALSE(QFileInfo::exists(seen));
    EXPECT_EQ(modeOf(runtimeFolder()), 0700u);
    EXPECT_TRUE(seen.startsWith(env.home() + "/"));

    // The callable has a name so that its captures outlive the suspension inside it.
    std::function<QCoro::Task<void>(QString)> failing = [&](QString copy) -> QCoro::Task<void> {
        seen = copy;
        // Waiting first makes the error arrive after a suspension, so clean-up is also checked for
        // an action that did not fail at once.
        co_await sleepFor(Millis(1));
        throw AppError("core refused");
    };
    try {
        runTask(ProfileStorage::withTemporaryPlainProfile<void>(file, failing));
        ADD_FAILURE() << "expected the action's error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), "core refused");
    }
    EXPECT_FALSE(QFileInfo::exists(seen));
    // Hidden entries count too, so a leftover under a dotted name would be noticed.
    EXPECT_TRUE(QDir(runtimeFolder()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(ProfileStorageTest, DeviceSecretIsCreatedOnlyWhenTheStoreSaysItIsAbsent)
{
    // A broken store fails the derivation and creates nothing; the failure is not remembered.
    secrets.store.setBroken(true);
    EXPECT_THROW(runTask(ProfileStorage::encryptContent(doc)), AppError);
    secrets.store.setBroken(false);
    // Creating a secret while the store merely fails could replace the real one, and files written
    // under that would no longer read.
    EXPECT_TRUE(secrets.store.items().empty());

    // An empty item counts as absent and gets a new secret.
    secrets.store.write(ProfileCipher::kSecretItem, "");
    runTask(ProfileStorage::writeProfile(file, doc));
    const std::string secret = secrets.store.items().at(ProfileCipher::kSecretItem);
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(secret)).size(), 32);

    // Same secret, new process: the file still reads. Another secret: it does not.
    ProfileCipher::forgetKey();
    EXPECT_EQ(runTask(ProfileStorage::readProfile(file)), doc);
    ProfileCipher::forgetKey();
    // The replacement has the right form and length, so the refusal comes from the different key
    // and not from a malformed secret.
    secrets.store.write(ProfileCipher::kSecretItem, QByteArray(32, 'k').toBase64().toStdString());
    try {
        runTask(ProfileStorage::readProfile(file));
        ADD_FAILURE() << "read with another device secret";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), ProfileCipher::kInvalidContent);
    }
}

} // namespace
