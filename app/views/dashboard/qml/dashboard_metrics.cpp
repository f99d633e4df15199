/*
 * Answers QML's questions about sizes, spans, traffic text and colours by passing the arguments to
 * shared helpers, adding the theme's text scale for heights and spacing. It caches no results, so
 * each call uses the scale of that moment. C++ and QML share one object, since create() returns
 * instance().
 */
#include "dashboard_metrics.h"

#include <QQmlEngine>

#include "common/num_ext.h"
#include "enum/enums.h"
#include "common/screen_metrics.h"
#include "theme/color_extension.h"
#include "theme/qml/theme.h"

DashboardMetrics::DashboardMetrics(QObject *parent) : QObject(parent) {}

DashboardMetrics *DashboardMetrics::instance()
{
    // Built on the first call, without a parent, and never deleted here.
    static DashboardMetrics *metrics = new DashboardMetrics();
    return metrics;
}

DashboardMetrics *DashboardMetrics::create(QQmlEngine *, QJSEngine *)
{
    auto *metrics = instance();
    // An engine takes ownership of a singleton returned by create() unless told otherwise, and
    // would then delete the object instance() still hands out.
    QQmlEngine::setObjectOwnership(metrics, QQmlEngine::CppOwnership);
    return metrics;
}

double DashboardMetrics::widgetHeight(int rows) const
{
    return getWidgetHeight(rows, Theme::instance()->textScale());
}

int DashboardMetrics::columnSpan(const QString &widget) const
{
    // An unparsed name leaves the optional empty, and intranetIp's span stands in for it.
    const auto known = enumTryFromText<DashboardWidget>(widget.toStdString());
    return dashboardWidgetColumnSpan(known.value_or(DashboardWidget::intranetIp));
}

double DashboardMetrics::spacing() const
{
    return NumExt::ap(14, Theme::instance()->textScale());
}

QVariantMap DashboardMetrics::traffic(double bytes) const
{
    const auto shown = NumExt::traffic(bytes);
    return {{"value", QString::fromStdString(shown.value)}, {"unit", QString::fromStdString(shown.unit)}};
}

QColor DashboardMetrics::darkenedPrimaryContainer(const QColor &primaryContainer, bool dark) const
{
    return QColor::fromRgba(ColorExtension::blendDarken(primaryContainer.rgba(), dark ? Brightness::dark : Brightness::light, 0.3));
}

QColor DashboardMetrics::darkenedSecondaryContainer(const QColor &secondaryContainer, bool dark) const
{
    return QColor::fromRgba(ColorExtension::blendDarken(secondaryContainer.rgba(), dark ? Brightness::dark : Brightness::light, 0.2));
}
