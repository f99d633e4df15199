/*
 * Stores downloaded images as files, with the file's modification time as the record of its age.
 * load asks lookup first and goes on to download when the file is missing or expired; download
 * writes the file and then trims the folder through enforceTotalCap. No index is held in memory,
 * so the folder itself is the whole state and carries over between runs.
 */
#include "widgets/image_file_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

#include "common/app_error.h"
#include "common/common_print.h"
#include "request/http_client.h"
#include "request/redact_url.h"

ImageFileCache::ImageFileCache(Options options) : m_options(std::move(options))
{
    // The execute permission is what lets the owner open files inside the folder.
    QDir().mkpath(m_options.folder);
    QFile::setPermissions(m_options.folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

ImageFileCache::~ImageFileCache() = default;

ImageFileCache &ImageFileCache::instance()
{
    static ImageFileCache cache([] {
        Options o;
        o.folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
        return o;
    }());
    return cache;
}

bool ImageFileCache::acceptsUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty();
}

QString ImageFileCache::fileNameFor(const QUrl &url)
{
    return QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex());
}

HttpClient &ImageFileCache::client()
{
    // A client from the options is used through a plain pointer and stays the caller's, so it must
    // outlive the downloads. The cache's own client is made at the first download that needs it.
    if (m_options.client)
        return *m_options.client;
    if (!m_ownClient)
        m_ownClient = std::make_unique<HttpClient>(HttpClient::Options{});
    return *m_ownClient;
}

std::optional<ImageFileCache::Entry> ImageFileCache::lookup(const QUrl &url) const
{
    if (!acceptsUrl(url))
        return std::nullopt;
    const QFileInfo info(QDir(m_options.folder).filePath(fileNameFor(url)));
    if (!info.isFile())
        return std::nullopt;
    // An expired file is returned too, and the caller has to compare validUntil. Age counts from
    // the last write: 168 hours are added as 604800 seconds.
    return Entry{info.absoluteFilePath(),
                 info.lastModified().addSecs(std::chrono::duration_cast<std::chrono::seconds>(m_options.validFor).count())};
}

QCoro::Task<ImageFileCache::Entry> ImageFileCache::download(QUrl url)
{
    if (!acceptsUrl(url))
        throw AppError("only http and https images are loaded: " + redactUrl(url));
    HttpRequestOptions request;
    request.url = url;
    const std::int64_t cap = m_options.maxFileBytes;
    CancelToken cancel;
    request.cancelToken = cancel;
    bool tooLarge = false;
    // Checking `total` as well stops a download whose announced size is over the cap before the
    // body has arrived. `tooLarge` is captured by reference and lives in this coroutine's frame,
    // so the callback must not run after the coroutine ends.
    request.onReceiveProgress = [cap, cancel, &tooLarge](qint64 received, qint64 total) mutable {
        if (received > cap || total > cap) {
            tooLarge = true;
            cancel.cancel();
        }
    };
    std::optional<HttpResponse> response;
    std::string failure;
    try {
        response = co_await client().send(request);
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    // This comes before the failure check so that a download cancelled for its size is reported as
    // too large, not as cancelled. The body is measured again in case no progress report showed
    // the excess.
    if (tooLarge || (response && response->body.size() > cap))
        throw AppError("image larger than " + std::to_string(cap) + " bytes: " + redactUrl(url));
    if (!response)
        throw AppError(failure);
    const QString path = QDir(m_options.folder).filePath(fileNameFor(url));
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an older image intact and lookup finds no half-written one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(response->body) != response->body.size() || !file.commit())
        throw AppError("image cache write failed: " + file.errorString().toStdString());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    enforceTotalCap();
    Entry entry{path, QDateTime::currentDateTime().addSecs(
                          std::chrono::duration_cast<std::chrono::seconds>(m_options.validFor).count())};
    co_return entry;
}

QCoro::Task<std::optional<QString>> ImageFileCache::load(QUrl url)
{
    std::optional<QString> current;
    std::string failure;
    try {
        if (auto cached = lookup(url)) {
            // Set before the expiry test, so the stale path is still there to return if the
            // download throws.
            current = cached->path;
            if (cached->validUntil > QDateTime::currentDateTime())
                co_return current;
        }
        auto fresh = co_await download(url);
        current = fresh.path;
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    if (!failure.empty())
        commonPrint().log("Image cache load failed: " + failure + "\n");
    co_return current;
}

void ImageFileCache::enforceTotalCap() const
{
    QDir dir(m_options.folder);
    // QDir::Time puts the newest first; Reversed turns that into oldest first.
    QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    std::int64_t total = 0;
    for (const auto &f : files)
        total += f.size();
    for (const auto &f : files) {
        // With 52 MiB stored, a cap of 50 MiB and an oldest file of 5 MiB, one removal brings the
        // total to 47 MiB and the loop stops.
        if (total <= m_options.maxTotalBytes)
            break;
        total -= f.size();
        QFile::remove(f.absoluteFilePath());
    }
}
