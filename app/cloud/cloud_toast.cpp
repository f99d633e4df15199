/*
 * Keeps the state of one timed notice and one loading overlay, and tells bound screens about
 * changes through signals. A notice is hidden by a scheduler timer, the overlay by a page's call
 * or by the destruction of the page that opened it. It also turns failed requests into display
 * text and works out the loading card's colours for a theme.
 */
#include "cloud_toast.h"

#include "cloud/cloud_errors.h"
#include "theme/color_math.h"

void CloudToast::show(QObject *context, const QString &text)
{
    if (!context)
        return;
    // Stops the previous notice's timer, which would otherwise be left to run beside the new one.
    m_hide.cancel();
    m_text = text;
    m_noticeVisible = true;
    ++m_serial;
    emit noticeChanged();
    const int serial = m_serial;
    QPointer<CloudToast> self(this);
    m_hide = scheduler().singleShot(kNoticeDuration, [self, serial] {
        // The timer may fire after the toast is destroyed or after a newer notice has raised the
        // serial; in both cases there is nothing for it to hide.
        if (!self || self->m_serial != serial)
            return;
        self->m_noticeVisible = false;
        emit self->noticeChanged();
    });
}

// Calls are not counted: a second one while the overlay is open is ignored, the first page stays
// the owner, and a single hideLoading closes it.
void CloudToast::loading(QObject *context)
{
    if (!context || m_loadingVisible)
        return;
    m_loadingVisible = true;
    m_loadingOwner = context;
    m_ownerGone = connect(context, &QObject::destroyed, this, [this] {
        if (!m_loadingVisible)
            return;
        m_loadingVisible = false;
        emit loadingChanged();
    });
    emit loadingChanged();
}

// Any living context may close the overlay, not just the one that opened it.
void CloudToast::hideLoading(QObject *context)
{
    if (!context || !m_loadingVisible)
        return;
    // Without this, the destruction of the earlier page would close an overlay that another page
    // has opened since.
    disconnect(m_ownerGone);
    m_loadingOwner = nullptr;
    m_loadingVisible = false;
    emit loadingChanged();
}

std::string CloudToast::messageFromRequestError(const std::exception_ptr &error, const std::string &fallback)
{
    const auto *http = asHttpError(error);
    if (!http)
        return fallback;
    if (http->response) {
        const std::string body = http->response->body.toStdString();
        const Json parsed = Json::parse(body, nullptr, false);
        if (!parsed.is_discarded() && parsed.is_object()) {
            const auto message = parsed.find("message");
            // A JSON object without a usable message falls through to the failure's own text, so
            // raw JSON objects are not shown to the user.
            if (message != parsed.end() && !message->is_null())
                return cloudTextForm(*message);
        } else {
            const QString trimmed = QString::fromStdString(body).trimmed();
            if (!trimmed.isEmpty())
                return trimmed.toStdString();
        }
    }
    const std::string own = http->what();
    return own.empty() ? fallback : own;
}

namespace {
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}
} // namespace

CloudLoadingCardStyle CloudLoadingCardStyle::forTheme(bool dark, const QColor &overlaySurface, const QColor &onSurface,
                                                      const QColor &outlineVariant, const QColor &onBackground,
                                                      const QColor &primary, double height,
                                                      const QColor &inversePrimary, const QColor &onOverlaySurface,
                                                      const QColor &page)
{
    CloudLoadingCardStyle style;
    style.height = height;
    if (dark) {
        style.background = withAlpha(overlaySurface, 0.9);
        style.border = withAlpha(onSurface, 0.16);
        style.shadow = withAlpha(Qt::black, 0.32);
    } else {
        style.background = withAlpha(Qt::white, 0.95);
        style.border = withAlpha(outlineVariant.isValid() ? outlineVariant : onBackground, 0.55);
        style.shadow = withAlpha(Qt::black, 0.12);
    }
    style.spinner = dark && inversePrimary.isValid() ? inversePrimary : primary;
    if (dark && onOverlaySurface.isValid() && page.isValid()) {
        // The card is translucent, so contrast is measured against the colour it has once blended
        // over the page.
        const ColorMath::Argb drawn = ColorMath::over(style.background.rgba(), page.rgba());
        const ColorMath::Argb from = style.spinner.rgba();
        // Each step mixes from the original colour, so step 3 is a 30 % mix and step 10 is
        // onOverlaySurface itself. The loop stops at the first step that reaches a contrast of 3.
        for (int step = 1; step <= 10 && ColorMath::contrastRatio(style.spinner.rgba(), drawn) < 3.0; ++step)
            style.spinner = QColor::fromRgba(ColorMath::lerp(from, onOverlaySurface.rgba(), step / 10.0));
    }
    // Set last, so that the track follows a spinner colour changed above.
    style.spinnerTrack = withAlpha(style.spinner, 0.2);
    return style;
}
