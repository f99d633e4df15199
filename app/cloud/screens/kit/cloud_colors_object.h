/*
 * Exposes the cloud palette to QML as a singleton. The colour getters read one cached CloudColors
 * value and the properties share one notify signal, so a single theme change re-evaluates the
 * bindings on all of them. C++ code can read the cache through colors(), or compute a fresh
 * palette with current(), which does not need the singleton to exist.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "cloud/screens/cloud_colors.h"

class QQmlEngine;
class QJSEngine;

// CloudColors for QML: the palette of the theme in force, recomputed when the theme's colours or
// brightness change.
class CloudColorsObject : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CloudColors)
    QML_SINGLETON
    Q_PROPERTY(QColor brandPrimary READ brandPrimary NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY changed)
    Q_PROPERTY(QColor accentStart READ accentStart NOTIFY changed)
    Q_PROPERTY(QColor accentEnd READ accentEnd NOTIFY changed)
    Q_PROPERTY(QColor ctaStart READ ctaStart NOTIFY changed)
    Q_PROPERTY(QColor ctaEnd READ ctaEnd NOTIFY changed)
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY changed)
    Q_PROPERTY(QColor pageHeaderSurface READ pageHeaderSurface NOTIFY changed)
    Q_PROPERTY(QColor onPage READ onPage NOTIFY changed)
    Q_PROPERTY(QColor onPageSecondary READ onPageSecondary NOTIFY changed)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY changed)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY changed)
    Q_PROPERTY(QColor hint READ hint NOTIFY changed)
    Q_PROPERTY(QColor inputBorder READ inputBorder NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor overlaySurface READ overlaySurface NOTIFY changed)
    Q_PROPERTY(QColor overlayOnSurface READ overlayOnSurface NOTIFY changed)

public:
    // The one shared object, created on the first call; create() goes through it too.
    static CloudColorsObject *instance();
    // The factory the QML engine calls for the singleton. It hands out the shared object instead
    // of a new one, so several engines see the same palette.
    static CloudColorsObject *create(QQmlEngine *, QJSEngine *);
    // The palette of the theme in force.
    static CloudColors current();

    // A reference into the cache: its contents change at the next refresh, so copy it to keep a
    // palette across a theme change.
    const CloudColors &colors() const { return m_colors; }
    QColor brandPrimary() const { return m_colors.brandPrimary; }
    QColor accent() const { return m_colors.accent; }
    QColor onAccent() const { return m_colors.onAccent; }
    QColor accentStart() const { return m_colors.accentStart; }
    QColor accentEnd() const { return m_colors.accentEnd; }
    // The gradient is held as a pair, index 0 for the start and index 1 for the end, and is split
    // because each property carries one colour.
    QColor ctaStart() const { return m_colors.ctaGradient[0]; }
    QColor ctaEnd() const { return m_colors.ctaGradient[1]; }
    QColor pageBackground() const { return m_colors.pageBackground; }
    QColor pageHeaderSurface() const { return m_colors.pageHeaderSurface; }
    QColor onPage() const { return m_colors.onPage; }
    QColor onPageSecondary() const { return m_colors.onPageSecondary; }
    QColor textPrimary() const { return m_colors.textPrimary; }
    QColor textSecondary() const { return m_colors.textSecondary; }
    QColor hint() const { return m_colors.hint; }
    QColor inputBorder() const { return m_colors.inputBorder; }
    QColor error() const { return m_colors.error; }
    QColor overlaySurface() const { return m_colors.overlaySurface; }
    QColor overlayOnSurface() const { return m_colors.overlayOnSurface; }

    // Each channel of a, alpha included, moved toward b by t.
    Q_INVOKABLE QColor blend(const QColor &a, const QColor &b, double t) const { return CloudColors::blend(a, b, t); }

signals:
    // Covers the whole palette, so it can fire although a particular colour stayed the same.
    void changed();

private:
    // Private, so the QML engine cannot construct its own object and has to use create().
    explicit CloudColorsObject(QObject *parent);
    void refresh();

    // Filled in the constructor, so the getters have values before the first theme signal.
    CloudColors m_colors;
};
