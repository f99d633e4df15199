#pragma once

#include <string>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include "common/scheduler.h"

// The cloud pages' notices and loading overlay, as a model the screens bind to: one notice at a
// time (a new one replaces it at once), shown for three seconds; the loading overlay is a modal
// route the pages open and close once per busy operation. A context that is gone (nullptr or a
// destroyed screen object) counts as no longer mounted: nothing is shown or closed for it. The
// application services own the one of a run; the pages reach it through a CloudToastRef.
class CloudToast : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeVisible READ noticeVisible NOTIFY noticeChanged)
    Q_PROPERTY(int noticeSerial READ noticeSerial NOTIFY noticeChanged)
    Q_PROPERTY(bool loadingVisible READ loadingVisible NOTIFY loadingChanged)

public:
    static constexpr Millis kNoticeDuration{3'000};
    // Grow in and shrink out, linear.
    static constexpr Millis kNoticeAnimation{400};

    explicit CloudToast(QObject *parent = nullptr) : QObject(parent) {}

    QString text() const { return m_text; }
    bool noticeVisible() const { return m_noticeVisible; }
    // Changes with every notice, so a screen restarts its animation for a repeated text.
    int noticeSerial() const { return m_serial; }
    bool loadingVisible() const { return m_loadingVisible; }

    Q_INVOKABLE void show(QObject *context, const QString &text);
    Q_INVOKABLE void loading(QObject *context);
    Q_INVOKABLE void hideLoading(QObject *context);

    // The text for a failed cloud request: the answer's "message", else its non-blank body, else
    // the failure's own message; the fallback for anything that is not an HTTP failure.
    static std::string messageFromRequestError(const std::exception_ptr &error, const std::string &fallback);

signals:
    void noticeChanged();
    void loadingChanged();

private:
    QString m_text;
    bool m_noticeVisible = false;
    int m_serial = 0;
    bool m_loadingVisible = false;
    // The page the overlay was opened for: when it goes, the overlay goes with it (an overlay left
    // behind by a page that has gone would block the whole window).
    QPointer<QObject> m_loadingOwner;
    QMetaObject::Connection m_ownerGone;
    TimerHandle m_hide;
};

// A page's way to the notices: the toast it was given, or none (a page built outside the running
// program shows nothing). Safe to keep past the toast: the screens may outlive the services.
class CloudToastRef
{
public:
    CloudToastRef(CloudToast *toast = nullptr) : m_toast(toast) {}

    CloudToast *get() const { return m_toast; }
    void show(QObject *context, const QString &text) const
    {
        if (m_toast)
            m_toast->show(context, text);
    }
    void loading(QObject *context) const
    {
        if (m_toast)
            m_toast->loading(context);
    }
    void hideLoading(QObject *context) const
    {
        if (m_toast)
            m_toast->hideLoading(context);
    }

private:
    QPointer<CloudToast> m_toast;
};

// The loading card's geometry and colours (the spinner card of the overlay, the start-up splash,
// the proxies view and the cloud lists), computed for a theme.
struct CloudLoadingCardStyle
{
    static constexpr double kWidth = 132;
    static constexpr double kDefaultHeight = 112;
    static constexpr double kSplashHeight = 106;
    static constexpr double kPadding = 18;
    static constexpr double kRadius = 18;
    static constexpr double kBorderWidth = 1;
    static constexpr double kSpinnerSize = 30;
    static constexpr double kSpinnerStroke = 2.8;
    static constexpr double kShadowOffsetY = 12;
    static constexpr double kShadowBlur = 22;
    static constexpr double kShadowSpread = -4;

    double height = kDefaultHeight;
    QColor background;
    QColor border;
    QColor shadow;
    QColor spinner;
    QColor spinnerTrack;

    // outlineVariant may be invalid (a scheme without it): onBackground stands in. The dark
    // card is the light inverse surface, so its spinner is the inverse primary (the dark primary
    // is light as well); primary stands in when inversePrimary is invalid. Where a palette's
    // inverse primary is too pale on the card as drawn over `page` (contrast under 3), it moves
    // toward onOverlaySurface until it reads (both given, else it stays).
    static CloudLoadingCardStyle forTheme(bool dark, const QColor &overlaySurface, const QColor &onSurface,
                                          const QColor &outlineVariant, const QColor &onBackground,
                                          const QColor &primary, double height = kDefaultHeight,
                                          const QColor &inversePrimary = {}, const QColor &onOverlaySurface = {},
                                          const QColor &page = {});
};
