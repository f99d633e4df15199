// The accent web fonts against a real style-sheet and font server on 127.0.0.1: fetched, checked,
// cached by address hash, read back without network, refused when not a font or too large, and
// replaced by installed fonts when nothing can be had.
#include <algorithm>
#include <mutex>
#include <set>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include "request/http_client.h"
#include "support/async_test.h"
#include "theme/web_font_cache.h"

namespace {

// The fetching tests point a WebFontCache with a temporary directory at a FontServer, which serves
// style sheets and font bytes on a local port and records what was asked. ensure gets the sheet,
// then the files it names, and leaves them in the cache directory, where a later cache object
// finds them through loadCached or ensure. Almost all font addresses return the bytes of this one
// installed font, so results are compared with the family name inside it. The last test uses no
// server and looks at Qt's substitution table instead.
const char *kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf";

// A file that cannot be opened gives an empty array. The first test notices this through an empty
// family name and stops with a message naming the file.
QByteArray readFile(const char *path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A style-sheet service in the form of the public one, and the files its sheets name.
class FontServer
{
public:
    // The order matters: routes are registered first, then the port is bound, then the thread
    // listens. Only when the server runs does the constructor return, so url() and base() carry
    // the real port and a test's first request finds a listener.
    FontServer() : m_font(readFile(kFontFile).toStdString())
    {
        m_server.Get("/css2", [this](const httplib::Request &request, httplib::Response &response) {
            // The family is recorded after httplib has decoded it, so tests can expect plain text
            // with spaces, colons and semicolons instead of percent escapes.
            record(request.path + "?" + request.get_param_value("family"));
            const std::string family = request.get_param_value("family");
            std::string sheet;
            if (family == "Barlow Condensed:wght@400;500;600;700")
                // A relative and an absolute address; the others are not web addresses.
                sheet = "@font-face { font-family: 'Barlow Condensed'; font-weight: 400;\n"
                        "  src: url(/files/regular.ttf) format('truetype'); }\n"
                        "@font-face { font-family: 'Barlow Condensed'; font-weight: 700;\n"
                        "  src: url('" + url("/files/bold.ttf") + "') format('truetype'); }\n"
                        "@font-face { src: url(file:///etc/passwd), url(\"data:font/ttf;base64,AAEAAA\"); }\n";
            else if (family == "ZCOOL KuaiLe")
                sheet = "@font-face { src: url(/files/page.html) format('truetype'); }";
            else if (family == "Raleway:wght@400;500;600;700")
                sheet = "@font-face { src: url(/files/raleway.ttf); }";
            else if (family == "Zen Maru Gothic:wght@400;500;700")
                sheet = "@font-face { src: url(/files/zen.ttf); }";
            else
                response.status = 400;
            response.set_content(sheet, "text/css");
        });
        m_server.Get(R"(/files/(.*))", [this](const httplib::Request &request, httplib::Response &response) {
            record(request.path);
            if (request.path == "/files/page.html")
                response.set_content("<html><body>not a font</body></html>", "font/ttf");
            else
                response.set_content(m_font, "font/ttf");
        });
        // The system picks a free port, so parallel runs do not collide. Addresses, and with them
        // the cache names hashed from them, therefore differ from run to run.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~FontServer()
    {
        // stop() makes listen_after_bind() return, so it has to come before join(), which would
        // otherwise wait forever. Without the join, destroying a running std::thread would end the
        // program.
        m_server.stop();
        m_thread.join();
    }

    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    QUrl base() const { return QUrl(QString::fromStdString(url("/css2"))); }
    // Returns a copy made under the lock, because handlers insert from server threads. Being a
    // multiset it keeps repeats: a file fetched twice is counted twice.
    std::multiset<std::string> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    qint64 fontSize() const { return qint64(m_font.size()); }

private:
    void record(const std::string &what)
    {
        std::lock_guard lock(m_mutex);
        m_requests.insert(what);
    }

    // Filled before the server starts and not changed afterwards, so handlers read it without the
    // mutex.
    std::string m_font;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::multiset<std::string> m_requests;
};

// Cache objects made from one fixture share its directory, which lets a second object play the
// part of a later start. They are given a pointer to client, so the fixture has to outlive them;
// declaring it first in a test ensures that.
struct Fixture
{
    FontServer server;
    QTemporaryDir dir;
    HttpClient client{HttpClient::Options{}};

    // With online false the options carry no client, so only what is already on disk can answer.
    WebFontCache cache(bool online = true)
    {
        WebFontCache::Options options;
        options.cacheDir = dir.filePath(QStringLiteral("fonts"));
        options.styleSheetBase = server.base();
        options.client = online ? &client : nullptr;
        return WebFontCache(options);
    }
    QStringList cachedFiles() const { return QDir(dir.filePath(QStringLiteral("fonts"))).entryList(QDir::Files, QDir::Name); }
};

TEST(WebFontCache, FetchesCachesByAddressHashAndLoadsAgainWithoutNetwork)
{
    Fixture f;
    // The server sends these bytes under the Barlow Condensed addresses, so the loaded family is
    // the one named in the file, not the one asked for.
    const QString expectedFamily = QRawFont(readFile(kFontFile), 16).familyName();
    ASSERT_FALSE(expectedFamily.isEmpty()) << "the test font is missing: " << kFontFile;

    WebFontCache cache = f.cache();
    EXPECT_EQ(runTask(cache.ensure(QStringLiteral("BarlowCondensed"))), expectedFamily);
    EXPECT_TRUE(QFontDatabase::families().contains(expectedFamily));
    // Comparing multisets ignores the order of the fetches but not their number: one sheet and two
    // fonts, each once.
    EXPECT_EQ(f.server.requests(), (std::multiset<std::string>{"/css2?Barlow Condensed:wght@400;500;600;700",
                                                               "/files/regular.ttf", "/files/bold.ttf"}))
        << "only http(s) addresses are fetched";

    const QUrl regular(QString::fromStdString(f.server.url("/files/regular.ttf")));
    const QUrl bold(QString::fromStdString(f.server.url("/files/bold.ttf")));
    // Three files are expected: one per font address, and a list named after the style sheet's own
    // address.
    QStringList expectedFiles{WebFontCache::cacheName(regular, ".font"), WebFontCache::cacheName(bold, ".font"),
                              WebFontCache::cacheName(cache.styleSheetUrl(QStringLiteral("BarlowCondensed")), ".list")};
    // Hash names have no order known beforehand, so the expected names are sorted to line up with
    // the sorted directory listing.
    expectedFiles.sort();
    EXPECT_EQ(f.cachedFiles(), expectedFiles);
    // A 32-byte hash makes 64 hex digits, and ".font" adds 5.
    EXPECT_EQ(WebFontCache::cacheName(regular, ".font").size(), 64 + 5) << "SHA-256 in hex";

    // A later start: everything comes from the cache, nothing from the network.
    WebFontCache offline = f.cache(false);
    EXPECT_EQ(offline.loadCached(QStringLiteral("BarlowCondensed")), expectedFamily);
    WebFontCache again = f.cache();
    EXPECT_EQ(runTask(again.ensure(QStringLiteral("BarlowCondensed"))), expectedFamily);
    // Still the three requests of the first fetch, so the second ensure asked for nothing although
    // it had a client.
    EXPECT_EQ(f.server.requests().size(), 3u);

    // A damaged cache file is not given to Qt and is dropped, so the next fetch replaces it.
    QFile damaged(QDir(f.dir.filePath(QStringLiteral("fonts"))).filePath(WebFontCache::cacheName(regular, ".font")));
    // Overwriting in place keeps the file name, so the cache still finds the file and has to judge
    // its content.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("garbage that is no font at all");
    damaged.close();
    // Without a client the file cannot be fetched anew, so its absence afterwards shows that
    // loading removed it.
    WebFontCache fresh = f.cache(false);
    EXPECT_EQ(fresh.loadCached(QStringLiteral("BarlowCondensed")), expectedFamily) << "the intact file still loads";
    EXPECT_FALSE(damaged.exists());
}

TEST(WebFontCache, RefusesWhatIsNotAFontOrTooLargeAndNeverThrows)
{
    Fixture f;
    {
        WebFontCache cache = f.cache();
        EXPECT_EQ(runTask(cache.ensure(QStringLiteral("ZCOOLKuaiLe"))), QString()) << "an HTML page is not a font";
    }
    {
        WebFontCache::Options options;
        options.cacheDir = f.dir.filePath(QStringLiteral("fonts"));
        options.styleSheetBase = f.server.base();
        options.client = &f.client;
        // One byte less than the font is the smallest excess there can be, so this tests the edge
        // of the cap.
        options.maxFontBytes = f.server.fontSize() - 1;
        WebFontCache small(options);
        EXPECT_EQ(runTask(small.ensure(QStringLiteral("Raleway"))), QString()) << "over the size cap";
    }
    // Both refusals above used this directory, so one scan afterwards covers the HTML page and the
    // oversized font.
    for (const QString &name : f.cachedFiles())
        EXPECT_FALSE(name.endsWith(QLatin1String(".font"))) << name.toStdString() << " was cached";
    {
        // Nobody listens there: offline.
        WebFontCache::Options options;
        options.cacheDir = f.dir.filePath(QStringLiteral("offline"));
        options.styleSheetBase = QUrl(QStringLiteral("http://127.0.0.1:1/css2"));
        options.client = &f.client;
        WebFontCache offline(options);
        EXPECT_EQ(runTask(offline.ensure(QStringLiteral("ZenMaruGothic"))), QString());
    }
    {
        // Only web addresses are ever asked.
        WebFontCache::Options options;
        options.styleSheetBase = QUrl(QStringLiteral("file:///etc/css2"));
        options.client = &f.client;
        WebFontCache local(options);
        EXPECT_EQ(runTask(local.ensure(QStringLiteral("Raleway"))), QString());
    }
    WebFontCache plain = f.cache();
    EXPECT_EQ(runTask(plain.ensure(QStringLiteral("Noto Sans"))), QString()) << "not one of the web families";
}

TEST(WebFontCache, TheCacheStaysUnderItsCapDroppingTheOldestFiles)
{
    Fixture f;
    WebFontCache::Options options;
    options.cacheDir = f.dir.filePath(QStringLiteral("fonts"));
    options.styleSheetBase = f.server.base();
    options.client = &f.client;
    // Both families are served the same bytes, so two fonts need twice fontSize(). The 1024 spare
    // bytes leave room for a list but not for a second font, and storing Zen Maru Gothic must push
    // Raleway's file out.
    options.maxCacheBytes = f.server.fontSize() + 1024; // one font and its list
    {
        WebFontCache cache(options);
        EXPECT_FALSE(runTask(cache.ensure(QStringLiteral("Raleway"))).isEmpty());
    }
    {
        WebFontCache cache(options);
        EXPECT_FALSE(runTask(cache.ensure(QStringLiteral("ZenMaruGothic"))).isEmpty());
    }
    // Lists count towards the cap too, so every file in the directory is added up, not just the
    // fonts.
    qint64 used = 0;
    for (const QFileInfo &info : QDir(options.cacheDir).entryInfoList(QDir::Files))
        used += info.size();
    EXPECT_LE(used, options.maxCacheBytes);
    const QUrl zen(QString::fromStdString(f.server.url("/files/zen.ttf")));
    // The sum alone would also hold for a cache that had dropped everything.
    EXPECT_TRUE(f.cachedFiles().contains(WebFontCache::cacheName(zen, ".font"))) << "the newest font is kept";
}

TEST(WebFontCache, FamiliesFallBackToInstalledFontsUntilLoaded)
{
    WebFontCache::installSubstitutions();
    const struct
    {
        const char *themeFamily;
        const char *webName;
    } cases[] = {{"BarlowCondensed", "Barlow Condensed"}, {"ZCOOLKuaiLe", "ZCOOL KuaiLe"}, {"Raleway", "Raleway"}, {"ZenMaruGothic", "Zen Maru Gothic"}};
    // Qt keeps substitution names in lower case.
    QStringList installed;
    for (const QString &family : QFontDatabase::families())
        installed.append(family.toLower());
    for (const auto &c : cases) {
        const QString family = QString::fromLatin1(c.themeFamily);
        const QStringList substitutes = QFont::substitutes(family);
        ASSERT_GE(substitutes.size(), 2) << c.themeFamily;
        EXPECT_EQ(substitutes.first(), QString::fromLatin1(c.webName).toLower()) << "a loaded web font wins";
        EXPECT_TRUE(std::any_of(substitutes.cbegin() + 1, substitutes.cend(), [&](const QString &s) { return installed.contains(s); }))
            << c.themeFamily << " has no installed stand-in";
        if (!installed.contains(substitutes.first())) {
            const QString shown = QFontInfo(QFont(family)).family().toLower();
            EXPECT_TRUE(substitutes.contains(shown)) << c.themeFamily << " shows " << shown.toStdString();
        }
    }
}

} // namespace
