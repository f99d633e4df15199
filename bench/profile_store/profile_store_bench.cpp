// Encrypted profile store against a bare OpenSSL pass over the same 10 MB document:
// AES-256-CBC + HMAC-SHA256 to seal, HMAC check + decryption to open.
#include <memory>
#include <optional>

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

constexpr std::size_t kSize = 10 * 1024 * 1024;

std::string document()
{
    std::string text;
    text.reserve(kSize);
    const std::string line = "  - {name: \"node\", type: ss, server: example.com, port: 443, cipher: aes-256-gcm, password: pw}\n";
    while (text.size() + line.size() <= kSize)
        text += line;
    text.resize(kSize, '#');
    return text;
}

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

// The store's tasks finish without waiting (nothing in them suspends); take their result.
template<typename T>
T finished(QCoro::Task<T> task)
{
    std::optional<T> out;
    auto drive = [](QCoro::Task<T> t, std::optional<T> &o) -> QCoro::Task<void> { o.emplace(co_await std::move(t)); };
    auto run = drive(std::move(task), out);
    if (!out)
        std::abort();
    return std::move(*out);
}

void BM_ProfileStorageWriteRead(benchmark::State &state)
{
    QTemporaryDir dir;
    AppPath paths(std::make_shared<TempPlatform>(dir.path()));
    setAppPath(&paths);
    InMemorySecureStore secrets;
    setSecureStore(&secrets);
    ProfileStorage::forgetKey();
    const std::string text = document();
    const QString file = finished(paths.getProfilePath("1"));
    for (auto _ : state) {
        finished(ProfileStorage::writeProfile(file, text));
        std::string back = finished(ProfileStorage::readProfile(file));
        benchmark::DoNotOptimize(back.data());
        if (back.size() != text.size())
            state.SkipWithError("round trip changed the document");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
    setSecureStore(nullptr);
    setAppPath(nullptr);
}

void BM_BareOpenSslSealOpen(benchmark::State &state)
{
    const std::string text = document();
    unsigned char key[32];
    RAND_bytes(key, sizeof key);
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
        auto hmac = [&](unsigned char *out) {
            std::string joined(reinterpret_cast<const char *>(iv), 16);
            joined.append(cipher.data(), cipherLen);
            HMAC(EVP_sha256(), key, 32, reinterpret_cast<const unsigned char *>(joined.data()), joined.size(), out, &macLen);
        };
        hmac(mac);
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

BENCHMARK(BM_ProfileStorageWriteRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareOpenSslSealOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
