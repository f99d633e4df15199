/*
 * Resolves image addresses to local files and sorts icon sources by how they are shown. A new
 * address clears the file, then the cached copy and the loaded one are published in turn, as long
 * as the address is still the current one.
 */
#include "widgets/qml/image_cache_view_models.h"

#include <QPointer>

#include "common/string_extension.h"
#include "widgets/image_file_cache.h"

void ImageCacheViewModel::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged();
    const int generation = ++m_generation;
    publish({});
    QPointer<ImageCacheViewModel> self(this);
    // The values are passed as parameters because the coroutine's frame keeps copies of those;
    // captures would be gone with the lambda once setUrl returns.
    auto run = [](QPointer<ImageCacheViewModel> self, int generation, QUrl address) -> QCoro::Task<void> {
        ImageFileCache &cache = ImageFileCache::instance();
        if (auto cached = cache.lookup(address); cached && self && self->m_generation == generation)
            self->publish(cached->path);
        auto path = co_await cache.load(address);
        // Left the screen, or given another address meanwhile: nothing to publish.
        if (!self || self->m_generation != generation || !path)
            co_return;
        self->publish(*path);
    };
    run(self, generation, QUrl(url));
}

void ImageCacheViewModel::publish(const QString &path)
{
    const QUrl file = path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
    // A load that ends at the file already shown emits nothing.
    if (file == m_file)
        return;
    m_file = file;
    emit fileChanged();
}

bool ImageCacheViewModel::svg() const { return StringExtension::isSvg(m_url.toStdString()); }

QString TargetIconViewModel::kind(const QString &source) const
{
    if (source.isEmpty())
        return QStringLiteral("default");
    // The same decoding as in dataUrl(), so "data" is returned just when that one has bytes to
    // encode.
    if (StringExtension::getBase64(source.toStdString()))
        return QStringLiteral("data");
    return QStringLiteral("network");
}

QString TargetIconViewModel::dataUrl(const QString &source) const
{
    const auto bytes = StringExtension::getBase64(source.toStdString());
    if (!bytes)
        return {};
    return QStringLiteral("data:image;base64,") + QString::fromLatin1(QByteArray::fromStdString(*bytes).toBase64());
}
