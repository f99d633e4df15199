/*
 * Turns a theme's font name into a registered font, from a cache folder first and from the network
 * for what is missing. A family's style-sheet address is the key to everything: its hash names a
 * list file of font addresses, and each of those addresses is hashed in turn to name a font file.
 * ensure() runs loadCached() first, then fetches the style sheet if no list is cached, and then
 * the listed fonts not yet registered. The map of registered cache names is shared by both paths,
 * so a file enters the font database once. Fetch failures are logged and leave the caller with
 * whatever family was already loaded.
 */
#include "theme/web_font_cache.h"

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>

#include "common/common_print.h"
#include "request/cancel_token.h"
#include "request/http_client.h"
#include "theme/theme_builder.h"

namespace {

// One row of the table below. weights must be an empty string rather than null, because
// styleSheetUrl() reads its first character.
struct WebFamily
{
    const char *themeName;
    const char *webName;
    // Weights the type scale and the weight step-up use; empty for a single-weight family
    // (the service refuses a weight list for those).
    const char *weights;
    // Installed families that stand in until the web font is loaded.
    std::array<const char *, 2> standIns;
};

constexpr std::array<WebFamily, 4> kFamilies{{
    {ThemeBuilder::kBarlowCondensed, "Barlow Condensed", "400;500;600;700", {"DejaVu Sans Condensed", "DejaVu Sans"}},
    {ThemeBuilder::kZcoolKuaiLe, "ZCOOL KuaiLe", "", {"WenQuanYi Micro Hei", "DejaVu Sans"}},
    {ThemeBuilder::kRaleway, "Raleway", "400;500;600;700", {"DejaVu Sans", "WenQuanYi Micro Hei"}},
    {ThemeBuilder::kZenMaruGothic, "Zen Maru Gothic", "400;500;700", {"WenQuanYi Micro Hei", "DejaVu Sans"}},
}};

// Exact, case-sensitive match on the theme's name. The result points into the constant table, so
// it stays valid and is not owned by the caller; null means not a web family.
const WebFamily *findFamily(const QString &themeFamily)
{
    for (const WebFamily &f : kFamilies)
        if (themeFamily == QLatin1String(f.themeName))
            return &f;
    return nullptr;
}

// The host check also drops relative addresses and data: or file: ones, so only something that can
// be requested over the network passes.
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

// sfnt containers Qt reads: TrueType (1.0 and 'true'), OpenType with CFF ('OTTO'), collections.
bool hasFontMagic(const QByteArray &data)
{
    if (data.size() < 12)
        return false;
    const QByteArray tag = data.left(4);
    // The first tag starts with a zero byte, so its length is given explicitly; as a plain C
    // string it would end up empty. WOFF and WOFF2 tags are not in the list and are refused.
    return tag == QByteArray("\x00\x01\x00\x00", 4) || tag == "OTTO" || tag == "true" || tag == "ttcf";
}

// The list of one family's font addresses, as cached beside the fonts.
QByteArray joinUrls(const QList<QUrl> &urls)
{
    // Encoded addresses hold no raw line break, so one per line can be split again without
    // escaping.
    QByteArray out;
    for (const QUrl &u : urls)
        out += u.toEncoded() + '\n';
    return out;
}

QList<QUrl> splitUrls(const QByteArray &list)
{
    QList<QUrl> urls;
    // The piece after the last line break is empty and fails the address check, as does any
    // damaged line.
    for (const QByteArray &line : list.split('\n')) {
        const QUrl url = QUrl::fromEncoded(line.trimmed(), QUrl::StrictMode);
        if (isWebAddress(url))
            urls.append(url);
    }
    return urls;
}

constexpr const char *kListSuffix = ".list";
constexpr const char *kFontSuffix = ".font";

} // namespace

WebFontCache::WebFontCache(Options options) : m_options(std::move(options)) {}

bool WebFontCache::isWebFamily(const QString &themeFamily) { return findFamily(themeFamily) != nullptr; }

QString WebFontCache::webName(const QString &themeFamily)
{
    const WebFamily *f = findFamily(themeFamily);
    return f ? QString::fromLatin1(f->webName) : QString();
}

void WebFontCache::installSubstitutions()
{
    // The web name comes first: once the fetched font is registered, Qt's font database change
    // re-resolves every text and finds it; until then the installed stand-ins answer.
    for (const WebFamily &f : kFamilies) {
        QStringList list{QString::fromLatin1(f.webName)};
        for (const char *standIn : f.standIns)
            list.append(QString::fromLatin1(standIn));
        // Inserting appends to an existing list, so the old one is removed first; a repeated call
        // then gives the same order.
        QFont::removeSubstitutions(QString::fromLatin1(f.themeName));
        QFont::insertSubstitutions(QString::fromLatin1(f.themeName), list);
    }
}

QUrl WebFontCache::styleSheetUrl(const QString &themeFamily) const
{
    const WebFamily *f = findFamily(themeFamily);
    if (!f)
        return {};
    // "Barlow Condensed" becomes family=Barlow+Condensed:wght@400;500;600;700, while "ZCOOL
    // KuaiLe", which has no weights, becomes just family=ZCOOL+KuaiLe.
    QString family = QString::fromLatin1(f->webName).replace(QLatin1Char(' '), QLatin1Char('+'));
    if (*f->weights)
        family += QStringLiteral(":wght@") + QLatin1String(f->weights);
    QUrl url = m_options.styleSheetBase;
    url.setQuery(QStringLiteral("family=") + family);
    return url;
}

bool WebFontCache::isUsableFont(const QByteArray &data)
{
    if (!hasFontMagic(data))
        return false;
    // The tag alone proves little, so Qt has to parse the data too; the size of 16 pixels only
    // serves this trial load.
    QRawFont raw(data, 16);
    return raw.isValid() && !raw.familyName().isEmpty();
}

QList<QUrl> WebFontCache::fontUrls(const QByteArray &styleSheet, const QUrl &base, int limit)
{
    // Group 1 takes an optional quote that must close the address again, group 2 the address
    // itself, without quotes, brackets or spaces.
    static const QRegularExpression urlPattern(QStringLiteral(R"re(url\(\s*(['"]?)([^'")\s]+)\1\s*\))re"));
    QList<QUrl> urls;
    auto it = urlPattern.globalMatch(QString::fromUtf8(styleSheet));
    while (it.hasNext() && urls.size() < limit) {
        const QUrl url = base.resolved(QUrl(it.next().captured(2)));
        // Subsets or weights may name the same file twice; duplicates are dropped and do not count
        // towards the limit.
        if (isWebAddress(url) && !urls.contains(url))
            urls.append(url);
    }
    return urls;
}

QString WebFontCache::cacheName(const QUrl &url, const char *suffix)
{
    // Hashing leaves only hex digits, so nothing in an address can act as a path separator. The
    // suffix keeps lists and fonts apart.
    return QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex()) +
           QLatin1String(suffix);
}

QString WebFontCache::cachePath(const QUrl &url, const char *suffix) const
{
    return QDir(m_options.cacheDir).filePath(cacheName(url, suffix));
}

QByteArray WebFontCache::readCached(const QUrl &url, const char *suffix) const
{
    // An empty folder setting turns the disk cache off; QDir would otherwise take it for the
    // current directory.
    if (m_options.cacheDir.isEmpty())
        return {};
    QFile file(cachePath(url, suffix));
    // The size is checked before reading, so an oversized file is treated like a missing one and
    // never loaded into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > m_options.maxFontBytes)
        return {};
    return file.readAll();
}

void WebFontCache::store(const QUrl &url, const char *suffix, const QByteArray &data) const
{
    if (m_options.cacheDir.isEmpty() || data.size() > m_options.maxCacheBytes)
        return;
    QDir dir(m_options.cacheDir);
    if (!dir.exists()) {
        if (!dir.mkpath(QStringLiteral(".")))
            return;
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QString name = cacheName(url, suffix);
    // Make room: the oldest files go first, the one being replaced does not count.
    QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    // Counts what would remain beside the new file. With a cap of 128 MB, 120 MB used and 10 MB to
    // store, the oldest files go until at most 118 MB is left. Lists are counted and removed like
    // fonts.
    qint64 used = 0;
    for (const QFileInfo &info : files)
        if (info.fileName() != name)
            used += info.size();
    for (const QFileInfo &info : files) {
        if (used + data.size() <= m_options.maxCacheBytes)
            break;
        if (info.fileName() == name)
            continue;
        if (QFile::remove(info.filePath()))
            used -= info.size();
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed or
    // partial write leaves the earlier file as it was.
    QSaveFile file(dir.filePath(name));
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size())
        file.commit();
    else
        file.cancelWriting();
}

QString WebFontCache::registerFont(const QUrl &url, const QByteArray &data)
{
    const QString key = cacheName(url, kFontSuffix);
    // The address decides, not the bytes: once registered, later data for the same address is
    // ignored.
    if (const auto it = m_registered.constFind(key); it != m_registered.constEnd())
        return *it;
    if (!isUsableFont(data))
        return {};
    // A negative id means Qt refused the font. Failures are not recorded, so a later call can try
    // the same address again.
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return {};
    m_registered.insert(key, families.first());
    return families.first();
}

QString WebFontCache::loadCached(const QString &themeFamily)
{
    const QUrl sheet = styleSheetUrl(themeFamily);
    if (sheet.isEmpty())
        return {};
    QString family;
    for (const QUrl &url : splitUrls(readCached(sheet, kListSuffix))) {
        const QByteArray data = readCached(url, kFontSuffix);
        const QString loaded = data.isEmpty() ? QString() : registerFont(url, data);
        // Empty data means there was nothing to read, so only bytes that were read and refused
        // lead to a removal.
        if (loaded.isEmpty() && !data.isEmpty())
            QFile::remove(cachePath(url, kFontSuffix)); // damaged: fetched again next time
        if (family.isEmpty())
            family = loaded;
    }
    return family;
}

// The address is taken by value because the coroutine still uses it after suspending, when a
// caller's temporary could be gone.
QCoro::Task<WebFontCache::Fetched> WebFontCache::fetch(QUrl url, qint64 limit)
{
    HttpRequestOptions request;
    request.url = url;
    request.connectTimeout = Millis(15000);
    request.receiveTimeout = Millis(30000);
    CancelToken cancel;
    request.cancelToken = cancel;
    // Stop at the cap instead of reading a huge answer into memory.
    request.onReceiveProgress = [cancel, limit](qint64 received, qint64 total) mutable {
        if (received > limit || total > limit)
            cancel.cancel();
    };
    HttpResponse response = co_await m_options.client->send(std::move(request));
    // Checks the finished body as well, so the cap does not depend on progress reports alone.
    if (response.body.size() > limit)
        throw std::runtime_error("answer over the size cap");
    // The answer's own address is preferred, since relative font addresses in a style sheet are
    // resolved against it.
    co_return Fetched{std::move(response.body), response.url.isValid() ? response.url : url};
}

QCoro::Task<QString> WebFontCache::ensure(QString themeFamily)
{
    const QUrl sheet = styleSheetUrl(themeFamily);
    if (sheet.isEmpty())
        co_return QString();
    // Must come before the completeness check below, which looks at what this call registered.
    QString family = loadCached(themeFamily);
    if (!m_options.client || !isWebAddress(sheet))
        co_return family;
    QList<QUrl> urls = splitUrls(readCached(sheet, kListSuffix));
    // An empty list has to be excluded explicitly, because all_of is true for it and the style
    // sheet would never be fetched.
    const bool complete = !urls.isEmpty() && std::all_of(urls.cbegin(), urls.cend(), [this](const QUrl &u) {
        return m_registered.contains(cacheName(u, kFontSuffix));
    });
    if (complete)
        co_return family;
    // Noted before the list can be filled from the network, so the error handler can tell an old
    // list from a fresh one.
    const bool listFromCache = !urls.isEmpty();
    try {
        if (urls.isEmpty()) {
            const Fetched css = co_await fetch(sheet, m_options.maxStyleSheetBytes);
            urls = fontUrls(css.body, css.url, m_options.maxFilesPerFamily);
            if (urls.isEmpty())
                co_return family;
            // Stored before any font is fetched: if a download fails halfway, the next call
            // resumes from this list and skips the style sheet.
            store(sheet, kListSuffix, joinUrls(urls));
        }
        for (const QUrl &url : urls) {
            if (m_registered.contains(cacheName(url, kFontSuffix)))
                continue;
            const Fetched font = co_await fetch(url, m_options.maxFontBytes);
            // Registered before it is stored, so bytes that Qt refuses do not reach the cache. A
            // refused file is skipped and the rest still load, whereas a failed request ends the
            // loop.
            const QString loaded = registerFont(url, font.body);
            if (loaded.isEmpty()) {
                commonPrint().log("[FONT] not a usable font: " + url.host().toStdString());
                continue;
            }
            store(url, kFontSuffix, font.body);
            // The first family found stays the answer, whether it came from the cache or from this
            // loop.
            if (family.isEmpty())
                family = loaded;
        }
    } catch (const HttpError &e) {
        // A listed file that the service no longer has: ask for the style sheet again next time
        // (offline failures keep the list, it is what finds the cached files).
        if (listFromCache && e.kind() == HttpErrorKind::badResponse)
            QFile::remove(cachePath(sheet, kListSuffix));
        commonPrint().log(std::string("[FONT] ") + themeFamily.toStdString() + " not fetched: " + e.what());
    } catch (const std::exception &e) {
        // Offline or refused: the substitution keeps the text readable.
        commonPrint().log(std::string("[FONT] ") + themeFamily.toStdString() + " not fetched: " + e.what());
    }
    co_return family;
}
