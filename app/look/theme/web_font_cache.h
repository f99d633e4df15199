#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

class HttpClient;

// The accent families of the theme are web fonts: fetched once over http(s) from a web-font
// style-sheet service, kept in a cache folder under names derived from their addresses (so the
// next start needs no network), checked to be real fonts before Qt sees them, and registered
// with the application's font database. Until a family is loaded (offline, or while fetching),
// Qt resolves the theme's family name by substitution to an installed font.
class WebFontCache
{
public:
    struct Options
    {
        // Created on first write (0700).
        QString cacheDir;
        // A style-sheet service answering `<base>?family=<Web Name>[:wght@400;500]` with
        // @font-face rules whose `src: url(...)` name the font files.
        QUrl styleSheetBase = QUrl(QStringLiteral("https://fonts.googleapis.com/css2"));
        // Larger answers are cut off and refused (CJK families are a few MB each).
        qint64 maxFontBytes = 24ll * 1024 * 1024;
        qint64 maxStyleSheetBytes = 256ll * 1024;
        // The whole folder; the least recently written files go first.
        qint64 maxCacheBytes = 128ll * 1024 * 1024;
        // Font files one style sheet may name (a hostile sheet cannot start hundreds).
        int maxFilesPerFamily = 12;
        // Needed for fetching; without one only the cache is read.
        HttpClient *client = nullptr;
    };

    explicit WebFontCache(Options options);

    // The families the theme asks for by their compact names ("BarlowCondensed"), with the web
    // name the service knows ("Barlow Condensed") and the weights the type scale uses.
    static bool isWebFamily(const QString &themeFamily);
    static QString webName(const QString &themeFamily);
    // Installed fonts that stand in for each web family while it is not loaded.
    static void installSubstitutions();

    // The style-sheet address of a family (empty for a family that is not a web family).
    QUrl styleSheetUrl(const QString &themeFamily) const;

    // Registers the cached files of the family, without network. Returns the family name the font
    // database now knows, or empty when nothing usable is cached.
    QString loadCached(const QString &themeFamily);
    // The cached family, else fetched and cached. Empty when it cannot be had (offline, refused,
    // not a font); never throws.
    QCoro::Task<QString> ensure(QString themeFamily);

    // Whether the bytes are a TrueType/OpenType font that Qt can read.
    static bool isUsableFont(const QByteArray &data);
    // The http(s) addresses of the font files a style sheet names, resolved against its address.
    static QList<QUrl> fontUrls(const QByteArray &styleSheet, const QUrl &base, int limit);
    // The file name of a cached address: SHA-256 of the address, hex, plus the suffix.
    static QString cacheName(const QUrl &url, const char *suffix);

    const Options &options() const { return m_options; }

private:
    struct Fetched
    {
        QByteArray body;
        QUrl url;
    };
    QCoro::Task<Fetched> fetch(QUrl url, qint64 limit);
    QString cachePath(const QUrl &url, const char *suffix) const;
    QByteArray readCached(const QUrl &url, const char *suffix) const;
    void store(const QUrl &url, const char *suffix, const QByteArray &data) const;
    // Gives a verified font to the font database once per file; returns its family.
    QString registerFont(const QUrl &url, const QByteArray &data);

    Options m_options;
    // Cache names already given to the font database, with the family each one registered.
    QHash<QString, QString> m_registered;
};
