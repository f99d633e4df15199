#pragma once

#include <QCoreApplication>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QThread>

#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "providers/settings_providers.h"
#include "screen_kit.h"
#include "screen_services/screen_services.h"
#include "state/provider_container.h"
#include "support/async_test.h"
#include "support/qt_printers.h"
#include "theme/qml/theme.h"

// The configuration pages on the real scene: a page inside a navigator (so rows open their
// dialogs and list pages as a user would), helpers to act on rows and dialogs, and tree reads.
namespace ConfigScreen {

inline void prepare(const QString &locale = QStringLiteral("en"), const QString &mode = QStringLiteral("light"))
{
    if (locale == QStringLiteral("zh_CN"))
        AppLocalizations::load(LocaleParts{"zh", std::nullopt, "CN"});
    else
        AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    Theme *theme = Theme::instance();
    theme->setAnimationDuration(0);
    theme->setThemeMode(mode);
}

// A test of these pages over a container of its own, the screens' one while it runs (installed):
// any QML warning fails it, and the English light look is back afterwards.
class ConfigScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepare();
        ScreenServices services;
        services.container = &container;
        ScreenServices::install(services);
    }
    void TearDown() override
    {
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        ScreenServices::install(std::nullopt);
        prepare();
    }
    ClashConfig kernel() { return container.read(patchClashConfigProvider); }

    state::ProviderContainer container;
    ScreenKit::WarningTrap trap;
};

inline QString screenshotDir()
{
    return qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", QStringLiteral("screenshots"));
}

// Loads `page` (an address) as the first page of a navigator without motion.
inline bool loadInNavigator(ScreenKit::Scene &scene, const QString &page)
{
    const QByteArray qml = QStringLiteral("import QtQuick\nimport Orvane.Widgets\n"
                                          "BaseNavigator { objectName: \"testNavigator\"; animated: false;"
                                          " initialPage: \"%1\" }\n")
                               .arg(page)
                               .toUtf8();
    return scene.loadSource(qml);
}

inline QObject *navigator(const ScreenKit::Scene &scene)
{
    return scene.find(QStringLiteral("testNavigator"));
}

inline int depth(const ScreenKit::Scene &scene)
{
    return navigator(scene)->property("depth").toInt();
}

// What a tap on a row does.
inline void tap(QQuickItem *row)
{
    QMetaObject::invokeMethod(row, "open");
}

// The item below `root` with the object name, breadth first.
inline QQuickItem *child(QQuickItem *root, const QString &name) { return ScreenKit::findBelow(root, name); }

inline QString text(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

// A row's title and subtitle as the tree shows them.
inline QString titleOf(QQuickItem *row)
{
    return text(child(row, QStringLiteral("title")));
}
inline QString subtitleOf(QQuickItem *row)
{
    return text(child(row, QStringLiteral("subtitle")));
}
inline bool switchOf(QQuickItem *row)
{
    QQuickItem *control = child(row, QStringLiteral("switch"));
    return control && control->property("checked").toBool();
}

// The object names of the direct rows (visible, named) of a column, top to bottom.
inline QStringList rowNames(QQuickItem *column, const QStringList &wanted)
{
    QList<QPair<double, QString>> found;
    QList<QQuickItem *> queue{column};
    while (!queue.isEmpty()) {
        QQuickItem *item = queue.takeFirst();
        if (wanted.contains(item->objectName()) && item->isVisible())
            found.append({item->mapToScene(QPointF(0, 0)).y(), item->objectName()});
        queue.append(item->childItems());
    }
    std::sort(found.begin(), found.end());
    QStringList names;
    for (const auto &entry : found)
        names.append(entry.second);
    return names;
}

// Submits the open input dialog with `value`.
inline bool submitInput(ScreenKit::Scene &scene, const QString &value)
{
    QQuickItem *dialog = scene.find(QStringLiteral("InputDialog"));
    if (!dialog)
        return false;
    QQuickItem *field = child(dialog, QStringLiteral("field"));
    field->setProperty("text", value);
    QMetaObject::invokeMethod(dialog, "submit");
    return true;
}

// Chooses option `index` of the open options dialog.
inline bool chooseOption(ScreenKit::Scene &scene, int index)
{
    QQuickItem *dialog = scene.find(QStringLiteral("OptionsDialog"));
    if (!dialog)
        return false;
    QQuickItem *option = child(dialog, QStringLiteral("option%1").arg(index));
    if (!option)
        return false;
    QMetaObject::invokeMethod(option, "tapped");
    return true;
}

// Closes the top route without a value (a tap outside a dialog, the back action of a page).
inline void dismiss(ScreenKit::Scene &scene)
{
    QMetaObject::invokeMethod(navigator(scene), "back");
}

inline void answerMessage(ScreenKit::Scene &scene, bool confirm)
{
    QObject *nav = navigator(scene);
    QMetaObject::invokeMethod(nav, "pop", Q_ARG(QVariant, QVariant(confirm)));
}

} // namespace ConfigScreen
