// orvane-screen: renders one QML page and writes <out>.json (the live item tree) and <out>.png.
//   orvane-screen --type Orvane.Controls/ControlGallery --mode dark --size 1280x900 --out /tmp/gallery
//   orvane-screen --page qrc:/Orvane/Controls/ControlGallery.qml --primary '#FFFFB3C9' --out ...
// Options: --mode light|dark|system, --primary <#AARRGGBB|none>, --pure-black, --text-scale <f>,
// --prop name=<json value> (repeatable), --allow-warnings. Exit status 1 on load errors or QML
// warnings, 2 on bad arguments.
#include <QCommandLineParser>
#include <QDir>
#include <QJsonArray>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTextStream>

#include "screen_kit.h"
#include "screen_platform.h"
#include "theme/qml/theme.h"

// Works as one straight pass in which a failing stage returns at once. The requested look goes
// into the shared Theme before a page exists, so the page is built with it from the start. The
// scene then loads the page, waits for it to come to rest and writes both outputs, while the
// warning trap collects from before the scene is made. Warnings are judged last, so the files are
// already on disk when they turn the exit status into 1.
int main(int argc, char **argv)
{
    // Qt reads QT_QPA_PLATFORM while the application object is constructed, so a later call would
    // have no effect.
    ScreenKit::choosePlatform();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders a QML page; writes its item tree and a screenshot."));
    parser.addHelpOption();
    const QCommandLineOption page({QStringLiteral("page")}, QStringLiteral("Page address (file or qrc:)."), QStringLiteral("url"));
    const QCommandLineOption type({QStringLiteral("type")}, QStringLiteral("Module/Type to load."), QStringLiteral("module/type"));
    const QCommandLineOption out({QStringLiteral("out")}, QStringLiteral("Output path without extension."), QStringLiteral("path"));
    const QCommandLineOption size({QStringLiteral("size")}, QStringLiteral("Window size WxH."), QStringLiteral("size"), QStringLiteral("1200x800"));
    const QCommandLineOption mode({QStringLiteral("mode")}, QStringLiteral("light, dark or system."), QStringLiteral("mode"), QStringLiteral("light"));
    const QCommandLineOption primary({QStringLiteral("primary")}, QStringLiteral("Primary colour or none."), QStringLiteral("color"));
    const QCommandLineOption pureBlack({QStringLiteral("pure-black")}, QStringLiteral("Pure black dark theme."));
    const QCommandLineOption textScale({QStringLiteral("text-scale")}, QStringLiteral("User text scale."), QStringLiteral("factor"));
    const QCommandLineOption prop({QStringLiteral("prop")}, QStringLiteral("Initial property name=<json>."), QStringLiteral("assignment"));
    const QCommandLineOption allowWarnings({QStringLiteral("allow-warnings")}, QStringLiteral("Do not fail on QML warnings."));
    parser.addOptions({page, type, out, size, mode, primary, pureBlack, textScale, prop, allowWarnings});
    parser.process(app);
    QTextStream err(stderr);
    // The two isSet results are equal when both or neither of --page and --type are given, so just
    // one of them passes.
    if (!parser.isSet(out) || parser.isSet(page) == parser.isSet(type)) {
        err << "need --out and one of --page / --type\n";
        return 2;
    }
    const QStringList wh = parser.value(size).split(QLatin1Char('x'));
    if (wh.size() != 2) {
        err << "bad --size\n";
        return 2;
    }

    Theme *theme = Theme::instance();
    // Running animations would keep drawing frames, which delays settle() and could leave a
    // half-finished state in the screenshot.
    theme->setAnimationDuration(0);
    ThemeProps props = theme->themeProps();
    props.themeMode = parser.value(mode) == QLatin1String("dark") ? ThemeMode::dark
                      : parser.value(mode) == QLatin1String("system") ? ThemeMode::system : ThemeMode::light;
    if (parser.isSet(primary)) {
        const QString value = parser.value(primary);
        // Without --primary the theme's current colour stays, and "none" clears it. Otherwise the
        // colour is stored as unsigned ARGB widened to 64 bits, so #FFFFB3C9 becomes 4294947785
        // and not a negative number.
        if (value == QLatin1String("none"))
            props.primaryColor.reset();
        else
            props.primaryColor = std::int64_t(QColor(value).rgba());
    }
    props.pureBlack = parser.isSet(pureBlack);
    if (parser.isSet(textScale))
        props.textScale = TextScale{true, parser.value(textScale).toDouble()};
    theme->setThemeProps(props);

    QVariantMap initial;
    for (const QString &assignment : parser.values(prop)) {
        const auto eq = assignment.indexOf(QLatin1Char('='));
        // Catches both a missing '=' (-1) and an empty name (0). The first '=' splits, so the
        // value may contain more of them.
        if (eq <= 0) {
            err << "bad --prop " << assignment << "\n";
            return 2;
        }
        // QJsonDocument takes only an array or object at the top level, so the value is wrapped
        // and unwrapped again: count=3 is parsed as [3] and yields 3. Text needs its JSON quotes,
        // and a repeated name replaces the earlier value.
        const QByteArray json = "[" + assignment.mid(eq + 1).toUtf8() + "]";
        initial.insert(assignment.left(eq), QJsonDocument::fromJson(json).array().first().toVariant());
    }

    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene(QSize(wh[0].toInt(), wh[1].toInt()));
    bool loaded = false;
    if (parser.isSet(page)) {
        loaded = scene.load(QUrl::fromUserInput(parser.value(page), QDir::currentPath(), QUrl::AssumeLocalFile), initial);
    } else {
        const QString spec = parser.value(type);
        const auto slash = spec.lastIndexOf(QLatin1Char('/'));
        // A missing slash or an empty module part counts as a failed load without asking the
        // scene.
        loaded = slash > 0 && scene.loadType(spec.left(slash), spec.mid(slash + 1), initial);
    }
    if (!loaded) {
        for (const QString &e : scene.errors())
            err << e << "\n";
        return 1;
    }
    // The result is ignored on purpose of the flow below: a page that never stops animating is
    // still saved, as it looks after the timeout.
    scene.settle();
    if (!scene.save(parser.value(out))) {
        err << "cannot write " << parser.value(out) << "\n";
        return 1;
    }
    const QStringList warnings = trap.warnings() + scene.errors();
    for (const QString &w : warnings)
        err << "warning: " << w << "\n";
    return warnings.isEmpty() || parser.isSet(allowWarnings) ? 0 : 1;
}
