// Encrypted profile store writing and reading back a 10 MB document, beside two baselines in the
// same run: a bare OpenSSL pass (AES-256-CBC + HMAC-SHA256 to seal, HMAC check + decryption to
// open, in memory), and a plain program writing the same file format the simplest way (cipher and
// MAC, base64 of the ciphertext inside the JSON wrapper, base64 of that, the tag, write, flush,
// read back, both decodings, the MAC check and decryption). The format itself costs about three
// bare passes; goal: the store within 1.2x of the plain same-format program.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "common/app_path.h"
#include "common/secure_store.h"
#include "profile/profile_storage.h"
#include "support/qt_benchmarks.h"

namespace {

// 10 MiB is 10,485,760 bytes, an exact multiple of the 16-byte AES block, so CBC padding adds one
// whole block and the ciphertext is 10,485,776 bytes. The size must stay well inside the range of
// int, because the OpenSSL cipher and base64 calls below take int lengths.
constexpr std::size_t kSize = 10 * 1024 * 1024;

// Repeats one 96-byte node line while a whole one still fits, then fills the rest, so the result
// has exactly kSize bytes: 109,226 lines make 10,485,696 bytes and 64 bytes remain.
std::string document()
{
    std::string text;
    text.reserve(kSize);
    const std::string line = "  - {name: \"node\", type: ss, server: example.com, port: 443, cipher: aes-256-gcm, password: pw}\n";
    while (text.size() + line.size() <= kSize)
        text += line;
    // The last node line ended with a newline, so the filler forms a line of its own that YAML
    // reads as a comment.
    text.resize(kSize, '#');
    return text;
}

// Answers both directory questions with one root and reports every environment variable as unset,
// so the machine's own settings and folders do not come in through it.
class TempPlatform : public AppPathPlatform
{
public:
    explicit TempPlatform(QString root) : m_root(std::move(root)) {}
    std::optional<QString> environment(const char *) const override { return std::nullopt; }
    QString roamingAppDataDir() const override { return m_root; }
    std::optional<QString> knownDownloadsDir() const override { return m_root; }

private:
    QString m_root;
};

// The store's tasks run their work on a worker; wait for them on the event loop.
template<typename T>
T finished(QCoro::Task<T> task)
{
    // Holding the result in an optional means T cannot be void. It also tells the loop below when
    // to stop.
    std::optional<T> out;
    // The lambda captures nothing and takes the task by value, so the coroutine frame owns what it
    // awaits. The reference to out stays valid because this function does not return before out is
    // filled.
    auto drive = [](QCoro::Task<T> t, std::optional<T> &o) -> QCoro::Task<void> { o.emplace(co_await std::move(t)); };
    auto run = drive(std::move(task), out);
    // WaitForMoreEvents sleeps between events instead of spinning, which would take processor time
    // from the worker being measured. A task that is already complete fills out before the loop,
    // which is then skipped.
    while (!out)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return std::move(*out);
}

void BM_ProfileStorageWriteRead(benchmark::State &state)
{
    QTemporaryDir dir;
    AppPath paths(std::make_shared<TempPlatform>(dir.path()));
    // The path object and the secret store are locals registered globally by address, so both must
    // outlive every store call and be unregistered before this function returns.
    setAppPath(&paths);
    InMemorySecureStore secrets;
    setSecureStore(&secrets);
    ProfileCipher::forgetKey();
    const std::string text = document();
    const QString file = finished(paths.getProfilePath("1"));
    for (auto _ : state) {
        finished(ProfileStorage::writeProfile(file, text));
        std::string back = finished(ProfileStorage::readProfile(file));
        benchmark::DoNotOptimize(back.data());
        if (back.size() != text.size())
            state.SkipWithError("round trip changed the document");
    }
    // Counts the document once per iteration although it is both written and read. All three
    // benchmarks count this way, so their rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
    setSecureStore(nullptr);
    setAppPath(nullptr);
}

void BM_BareOpenSslSealOpen(benchmark::State &state)
{
    const std::string text = document();
    unsigned char key[32];
    RAND_bytes(key, sizeof key);
    // CBC padding adds 1 to 16 bytes, hence the spare block. Both buffers are allocated outside
    // the loop, which keeps their allocation out of the timing.
    std::string cipher(text.size() + 16, '\0');
    std::string plain(text.size() + 16, '\0');
    for (auto _ : state) {
        unsigned char iv[16];
        RAND_bytes(iv, sizeof iv);
        EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
        int n = 0, f = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(cipher.data()), &n,
                          reinterpret_cast<const unsigned char *>(text.data()), static_cast<int>(text.size()));
        EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(cipher.data()) + n, &f);
        const int cipherLen = n + f;
        unsigned char mac[32], check[32];
        unsigned macLen = 0;
        // The one-shot HMAC call needs contiguous input, so IV and ciphertext are first joined in
        // a new string. That copy is part of the measured time, once for sealing and once for
        // opening.
        auto hmac = [&](unsigned char *out) {
            std::string joined(reinterpret_cast<const char *>(iv), 16);
            joined.append(cipher.data(), cipherLen);
            HMAC(EVP_sha256(), key, 32, reinterpret_cast<const unsigned char *>(joined.data()), joined.size(), out, &macLen);
        };
        hmac(mac);
        // Stands for the check made when opening: the MAC is computed again over the same bytes in
        // memory.
        hmac(check);
        if (CRYPTO_memcmp(mac, check, 32) != 0)
            state.SkipWithError("mac mismatch");
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(plain.data()), &n,
                          reinterpret_cast<const unsigned char *>(cipher.data()), cipherLen);
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(plain.data()) + n, &f);
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}

// Every 3 input bytes, or part of them, become 4 characters: a 16-byte IV gives 24 and a 32-byte
// MAC gives 44. EVP_EncodeBlock also writes a terminating zero, which lands on the string's own
// terminator.
std::string base64(const unsigned char *data, std::size_t size)
{
    std::string out(4 * ((size + 2) / 3), '\0');
    out.resize(std::size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()), data, int(size))));
    return out;
}

std::string unbase64(const std::string &text)
{
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
    // EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut off here. For the IV,
    // 24 characters decode to 18 bytes, and two '=' signs bring that down to 16.
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    out.resize(std::size_t(n) - padding);
    return out;
}

// A plain text search, enough for the wrapper built below: no spaces around the colon, and base64
// values that cannot contain a quote, so the next quote ends the value. The named member must be
// present.
std::string member(const std::string &json, const std::string &name)
{
    const std::string key = "\"" + name + "\":\"";
    const std::size_t start = json.find(key) + key.size();
    return json.substr(start, json.find('"', start) - start);
}

// The same file format written and read the plain way, with std::string buffers throughout.
void BM_PlainSameFormatWriteRead(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::string file = (dir.path() + "/1.profile").toStdString();
    const std::string text = document();
    const std::string tag = "VANTOR_PROFILE_V1:";
    unsigned char key[32];
    RAND_bytes(key, sizeof key);
    for (auto _ : state) {
        // Write.
        unsigned char iv[16];
        RAND_bytes(iv, sizeof iv);
        std::string cipher(text.size() + 16, '\0');
        EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
        int n = 0, f = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(cipher.data()), &n,
                          reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
        EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(cipher.data()) + n, &f);
        cipher.resize(std::size_t(n + f));
        unsigned char mac[32];
        unsigned macLen = 0;
        // The MAC covers the IV followed by the ciphertext; the reading half must join them in the
        // same order.
        std::string signedPart(reinterpret_cast<const char *>(iv), 16);
        signedPart += cipher;
        HMAC(EVP_sha256(), key, 32, reinterpret_cast<const unsigned char *>(signedPart.data()), signedPart.size(), mac, &macLen);
        const std::string payload = "{\"key\":\"device\",\"iv\":\"" + base64(iv, 16) + "\",\"data\":\"" +
                                    base64(reinterpret_cast<const unsigned char *>(cipher.data()), cipher.size()) +
                                    "\",\"mac\":\"" + base64(mac, 32) + "\"}";
        // Two layers of base64 each add a third: about 10.5 million bytes of ciphertext become
        // 14.0 million inside the JSON and 18.6 million in the file.
        const std::string content =
            tag + base64(reinterpret_cast<const unsigned char *>(payload.data()), payload.size());
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // write may accept fewer bytes than asked, so the loop continues from where it stopped.
        // The fsync after it puts the wait for the disk into the measured time.
        for (std::size_t sent = 0; sent < content.size();)
            sent += std::size_t(::write(fd, content.data() + sent, content.size() - sent));
        ::fsync(fd);
        ::close(fd);

        // Read.
        std::ifstream in(file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string stored = buffer.str();
        const std::string opened = unbase64(stored.substr(tag.size()));
        const std::string readIv = unbase64(member(opened, "iv"));
        const std::string readData = unbase64(member(opened, "data"));
        const std::string readMac = unbase64(member(opened, "mac"));
        unsigned char check[32];
        std::string checked = readIv + readData;
        HMAC(EVP_sha256(), key, 32, reinterpret_cast<const unsigned char *>(checked.data()), checked.size(), check, &macLen);
        // The length is tested first because CRYPTO_memcmp reads 32 bytes whatever the string
        // holds.
        if (readMac.size() != 32 || CRYPTO_memcmp(readMac.data(), check, 32) != 0)
            state.SkipWithError("mac mismatch");
        std::string plain(readData.size() + 16, '\0');
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, reinterpret_cast<const unsigned char *>(readIv.data()));
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(plain.data()), &n,
                          reinterpret_cast<const unsigned char *>(readData.data()), int(readData.size()));
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(plain.data()) + n, &f);
        // The final block is all padding here, so removing it brings the length back to kSize.
        plain.resize(std::size_t(n + f));
        EVP_CIPHER_CTX_free(ctx);
        if (plain.size() != text.size())
            state.SkipWithError("round trip changed the document");
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}

// The goal is the first time divided by the second: 120 ms against 100 ms would be exactly 1.2.
// Nothing here enforces it.
BENCHMARK(BM_ProfileStorageWriteRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSameFormatWriteRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareOpenSslSealOpen)->Unit(benchmark::kMillisecond);

} // namespace

// The store benchmark pumps events through QCoreApplication, which the library's stock
// BENCHMARK_MAIN would not set up.
int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
