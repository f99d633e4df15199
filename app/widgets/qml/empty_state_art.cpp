/*
 * Prepares drawings and a usage line for QML's empty states. A drawing is read from the resources
 * once, recoloured on each call and returned as a base64 address.
 */
#include "widgets/qml/empty_state_art.h"

#include <QDateTime>
#include <QFile>
#include <QHash>

#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "widgets/svg_recolor.h"

QString EmptyStateArt::svg(const QString &asset, const QColor &secondaryContainer, const QColor &primary,
                           const QColor &surface, const QColor &outlineVariant) const
{
    // Holds the texts before recolouring: the colours are not part of the key.
    static QHash<QString, QString> bundle;
    auto it = bundle.find(asset);
    if (it == bundle.end()) {
        QFile file(QStringLiteral(":/Orvane/Widgets/assets/images/empty/") + asset);
        // A name with a slash is turned down before opening. A failure isn't stored, so the next
        // call tries again.
        if (asset.contains(QLatin1Char('/')) || !file.open(QIODevice::ReadOnly))
            return {};
        it = bundle.insert(asset, QString::fromUtf8(file.readAll()));
    }
    const QString text = SvgRecolor::apply(*it, {secondaryContainer, primary, surface, outlineVariant});
    return QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(text.toUtf8().toBase64());
}

QString EmptyStateArt::subscriptionText(double upload, double download, double total, double expire) const
{
    if (total <= 0)
        return {};
    const double used = upload + download;
    // An expiry of 0 means no end; other values are seconds since the epoch, shown as a local
    // date.
    const QString expiry = expire != 0
                               ? QDateTime::fromSecsSinceEpoch(static_cast<qint64>(expire)).toString(QStringLiteral("yyyy-MM-dd"))
                               : QString::fromStdString(appLocalizations().infiniteTime());
    return QString::fromStdString(NumExt::traffic(used).show()) + QStringLiteral(" / ") +
           QString::fromStdString(NumExt::traffic(total).show()) + QStringLiteral(" \u00b7 ") + expiry;
}
