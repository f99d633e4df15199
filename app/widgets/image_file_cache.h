#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class HttpClient;

// The application's cache of network images (proxy icons and the like). Only http and https
// addresses are fetched (Qt's network stack would also read file: and qrc:); files are named by
// the SHA-256 of the address, so an address never becomes a path; one file is at most
// `maxFileBytes` and the folder at most `maxTotalBytes` (the oldest files go first).
class ImageFileCache
{
public:
    struct Options
    {
        QString folder;
        std::int64_t maxFileBytes = 5 * 1024 * 1024;
        std::int64_t maxTotalBytes = 50 * 1024 * 1024;
        std::chrono::hours validFor{24 * 7};
        // The client downloads go through; null: a direct client of the cache's own.
        HttpClient *client = nullptr;
    };

    struct Entry
    {
        QString path;
        QDateTime validUntil;
    };

    explicit ImageFileCache(Options options);
    ~ImageFileCache();

    // The process-wide cache in the user's cache folder.
    static ImageFileCache &instance();

    static bool acceptsUrl(const QUrl &url);
    // Hex SHA-256 of the address's encoded form.
    static QString fileNameFor(const QUrl &url);

    std::optional<Entry> lookup(const QUrl &url) const;
    // Downloads the address into the cache and returns the file; throws AppError on a refused
    // address, a failed download or a file over the cap.
    QCoro::Task<Entry> download(QUrl url);
    // The widget's whole load: the cached file (when still valid), else a download; failures are
    // logged as "Image cache load failed: <error>" with the address redacted, and give the stale
    // file or none.
    QCoro::Task<std::optional<QString>> load(QUrl url);

    const Options &options() const { return m_options; }

private:
    void enforceTotalCap() const;
    HttpClient &client();

    Options m_options;
    std::unique_ptr<HttpClient> m_ownClient;
};
