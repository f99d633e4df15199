// The loading card over a page (the proxies page, the cloud lists) in every preset palette, light
// and dark, pure black too: in the dark the card stands out from the page under it, and its
// spinner reads on the card in every case (screenshots of each).
#include <gtest/gtest.h>

#include <QQuickItem>

#include "screen_kit.h"
#include "theme/color_math.h"
#include "theme/qml/theme.h"

namespace {

TEST(CloudLoadingCard, StandsOutFromThePageAndItsSpinnerFromTheCardInEveryPalette)
{
    ScreenKit::WarningTrap trap;
    Theme *theme = Theme::instance();
    theme->setAnimationDuration(0);
    ScreenKit::Scene scene({400, 300});
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Theme
import Orvane.CloudKit
Rectangle {
    color: Theme.surface
    CloudLoadingCard { objectName: "card"; anchors.centerIn: parent }
}
)")) << scene.errors().join(QLatin1Char('\n')).toStdString();
    const ThemeProps before = theme->themeProps();
    const struct
    {
        std::int64_t seed;
        ThemeMode mode;
        bool pureBlack;
    } cases[] = {
        {0xFF8DB4C9, ThemeMode::light, false}, {0xFF8DB4C9, ThemeMode::dark, false}, {0xFF8DB4C9, ThemeMode::dark, true},
        {0xFFC9A227, ThemeMode::light, false}, {0xFFC9A227, ThemeMode::dark, false},
        {0xFFFF8FB3, ThemeMode::dark, false},  {0xFFFF00D4, ThemeMode::dark, false},
        {0xFF2B6CB0, ThemeMode::dark, false},  {0xFF6750A4, ThemeMode::light, false},
        {0xFF6750A4, ThemeMode::dark, false},  {0xFF6750A4, ThemeMode::dark, true},
    };
    for (const auto &c : cases) {
        ThemeProps props = before;
        props.primaryColor = c.seed;
        props.themeMode = c.mode;
        props.pureBlack = c.pureBlack;
        theme->setThemeProps(props);
        // The spinner turns for ever: the scene never goes quiet, a short wait draws the new colours.
        scene.settle(100, 600);
        const QString tag = QStringLiteral("%1-%2%3").arg(QString::number(quint32(c.seed), 16),
                                                          c.mode == ThemeMode::dark ? "dark" : "light",
                                                          c.pureBlack ? "-black" : "");
        SCOPED_TRACE(tag.toStdString());
        scene.save(qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", "screenshots") + "/loading-card-" + tag);
        const QImage shot = scene.grab();
        const qreal ratio = shot.width() / 400.0;
        QQuickItem *card = scene.find("card");
        const QRgb page = shot.pixel(int(10 * ratio), int(10 * ratio));
        // Inside the card, clear of its border, corners and spinner.
        const QPointF inside = card->mapToScene({card->width() / 2, 16});
        const QRgb drawnCard = shot.pixel(int(inside.x() * ratio), int(inside.y() * ratio));
        // The light card is near-white on a near-white page by design (its border sets it off).
        if (c.mode == ThemeMode::dark) {
            EXPECT_GE(ColorMath::deltaE(0xFF000000u | page, 0xFF000000u | drawnCard), 10.0)
                << std::hex << page << " " << drawnCard;
        }
        const QColor spinner = card->findChild<QQuickItem *>("cloudLoadingSpinner")->property("color").value<QColor>();
        EXPECT_GE(ColorMath::contrastRatio(ColorMath::over(spinner.rgba(), drawnCard), drawnCard), 3.0) << spinner.name().toStdString() << std::hex << " " << drawnCard;
    }
    theme->setThemeProps(before);
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

} // namespace
