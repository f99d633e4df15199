#pragma once

#include <QColor>
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "state/subscription.h"

namespace state {
class ProviderContainer;
}

// What the theme page shows of the whole theme record: the preview's chips and typography line,
// whether it differs from the default (the reset button), and the presets with their selection.
class ThemePreviewViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QStringList chips READ chips NOTIFY changed)
    Q_PROPERTY(QString typographyName READ typographyName NOTIFY changed)
    Q_PROPERTY(bool isDefault READ isDefault NOTIFY changed)
    Q_PROPERTY(QVariantList presets READ presets NOTIFY changed)

public:
    explicit ThemePreviewViewModel(QObject *parent = nullptr);
    // For tests: on the given container; the QML type takes its screens' (ScreenServices::of) when
    // QML begins it.
    explicit ThemePreviewViewModel(state::ProviderContainer *container, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    QStringList chips() const;
    QString typographyName() const;
    bool isDefault() const;
    // [{seed, label, icon, selected}] in display order.
    QVariantList presets() const;

    // Whether preset `index` is selected for a stored primary colour (null: none is).
    Q_INVOKABLE bool presetSelected(int index, const QVariant &primaryColor) const;
    // "#RRGGBB" of a colour.
    Q_INVOKABLE QString hex(const QColor &color) const;
    // "120%".
    Q_INVOKABLE QString percent(double scale) const;
    // Back to the default theme (all six fields).
    Q_INVOKABLE void reset();

signals:
    void changed();

private:
    void use(state::ProviderContainer *container);
    state::ProviderContainer &container() const { return *m_container; }

    state::ProviderContainer *m_container = nullptr;
    state::Subscription m_subscription;
};
