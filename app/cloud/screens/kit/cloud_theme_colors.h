/*
 * Gives QML the cloud colours that come from two cached values, the palette and the loading card's
 * style. Both are replaced in refresh, and the properties share one notify signal, so bindings on
 * either are re-evaluated together. Getters only copy a colour out of a cache and do no theme
 * lookups, which keeps repeated reads cheap.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_colors.h"

class QQmlEngine;
class QJSEngine;

// The cloud look's own colours for QML (the rest are theme roles), recomputed when the theme's
// colours or brightness change.
class CloudThemeColors : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CloudColors)
    QML_SINGLETON
    Q_PROPERTY(QColor accentStart READ accentStart NOTIFY changed)
    Q_PROPERTY(QColor accentEnd READ accentEnd NOTIFY changed)
    Q_PROPERTY(QColor ctaStart READ ctaStart NOTIFY changed)
    Q_PROPERTY(QColor ctaEnd READ ctaEnd NOTIFY changed)
    Q_PROPERTY(QColor pageHeaderSurface READ pageHeaderSurface NOTIFY changed)
    // The loading card's colours (see CloudLoadingCardStyle).
    Q_PROPERTY(QColor loadingCard READ loadingCard NOTIFY changed)
    Q_PROPERTY(QColor loadingCardBorder READ loadingCardBorder NOTIFY changed)
    Q_PROPERTY(QColor loadingSpinner READ loadingSpinner NOTIFY changed)
    Q_PROPERTY(QColor orangeAccent READ orangeAccent NOTIFY changed)
    Q_PROPERTY(QColor onOrangeAccent READ onOrangeAccent NOTIFY changed)
    Q_PROPERTY(QColor vipGoldStart READ vipGoldStart NOTIFY changed)
    Q_PROPERTY(QColor vipGoldEnd READ vipGoldEnd NOTIFY changed)
    Q_PROPERTY(QColor onVipGold READ onVipGold NOTIFY changed)
    Q_PROPERTY(QColor moneyGreen READ moneyGreen NOTIFY changed)

public:
    // Created on first use; the constructor reads the theme and connects to it, so
    // Theme::instance() has to be usable by then.
    static CloudThemeColors *instance();
    // Called by the QML engine, which receives the shared object and must not own it.
    static CloudThemeColors *create(QQmlEngine *, QJSEngine *);
    // The palette of the theme in force.
    static CloudColors current();

    // Refers to the live cache, so the values behind the reference change with the theme.
    const CloudColors &colors() const { return m_colors; }
    QColor accentStart() const { return m_colors.accentStart; }
    QColor accentEnd() const { return m_colors.accentEnd; }
    // Entry 0 of the gradient pair is its start and entry 1 its end.
    QColor ctaStart() const { return m_colors.ctaGradient[0]; }
    QColor ctaEnd() const { return m_colors.ctaGradient[1]; }
    QColor pageHeaderSurface() const { return m_colors.pageHeaderSurface; }
    // This and the next two getters read the loading card's style, not the palette, so a new card
    // colour belongs in that struct.
    QColor loadingCard() const { return m_loadingCard.background; }
    QColor loadingCardBorder() const { return m_loadingCard.border; }
    QColor loadingSpinner() const { return m_loadingCard.spinner; }
    QColor orangeAccent() const { return m_colors.orangeAccent; }
    QColor onOrangeAccent() const { return m_colors.onOrangeAccent; }
    QColor vipGoldStart() const { return m_colors.vipGoldStart; }
    QColor vipGoldEnd() const { return m_colors.vipGoldEnd; }
    QColor onVipGold() const { return m_colors.onVipGold; }
    QColor moneyGreen() const { return m_colors.moneyGreen; }

    // Each channel of a, alpha included, moved toward b by t.
    Q_INVOKABLE QColor blend(const QColor &a, const QColor &b, double t) const { return CloudColors::blend(a, b, t); }

signals:
    // Must follow the update of both caches, since bindings read the getters again as soon as it
    // is emitted.
    void changed();

private:
    explicit CloudThemeColors(QObject *parent);
    // Recomputes everything from the theme as it is now, so it does not matter which theme signal
    // led here.
    void refresh();
    static CloudLoadingCardStyle currentLoadingCard();

    CloudColors m_colors;
    // Derived separately from the palette, so each place that renews m_colors has to renew this as
    // well.
    CloudLoadingCardStyle m_loadingCard;
};
