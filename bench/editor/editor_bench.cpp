// Opens a 5 MB YAML profile (or the size given) in the code editor page and types one character
// in the middle of it; the same with a plain TextEdit holding the same text without highlighting,
// in the same run.
// Prints the time to the first frame and the longest frame after the keystroke for both, and the
// ratios. Run under xvfb-run so frames are really drawn.
// Then the way a user opens it: the same text stored as the profile of the running application
// (encrypted, on the stand-in core), its edit form opened from the profiles page, and Edit pressed
// on the form: from the press to the editor's first frame, beside the page's own first frame.
// Each leg runs in a process of its own (the program starts itself once per leg), so no leg lays
// its text into a heap another leg warmed; then, for comparison with earlier figures, all legs in
// one process in the old order (the plain TextEdit, the page, the stored profile).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "controller/global_state.h"
#include "e2e/e2e_support.h"
#include "e2e/harness.h"
#include "l10n/app_localizations.h"
#include "providers/navigation_state_providers.h"
#include "providers/profile_state_providers.h"
#include "screen_kit.h"
#include "screen_platform.h"
#include "shell/qml/shell.h"
#include "shell/qml/windowed_screen_host.h"
#include "support/run_environment.h"
#include "theme/qml/theme.h"
#include "views/editor/qml/editor_document_view_model.h"
#include "widgets/qml/base_navigator.h"

namespace {

QString makeProfile(qsizetype bytes)
{
    QString text = QStringLiteral("mixed-port: 7890\nallow-lan: false\nmode: rule\nproxies:\n");
    int i = 0;
    while (text.size() < bytes) {
        text += QStringLiteral("  - name: \"HK %1 ✈ fast\"\n    type: ss\n    server: hk%1.example.com\n    port: %2\n"
                               "    cipher: aes-128-gcm\n    password: \"p%1\"  # note\n    udp: true\n")
                    .arg(i)
                    .arg(10000 + i % 50000);
        ++i;
    }
    return text;
}

const QByteArray kEditorHost = R"(
import QtQuick
import Orvane.Widgets
import Orvane.Editor
Item {
    id: root
    property string content
    BaseNavigator {
        anchors.fill: parent
        animated: false
        initialPage: Component {
            EditorPage { title: "bench"; content: root.content; languages: ["yaml"]
                         onSave: (p, t, x) => {} }
        }
    }
}
)";

const QByteArray kPlainHost = R"(
import QtQuick
Item {
    id: root
    property string content
    Flickable {
        anchors.fill: parent
        contentHeight: edit.height
        clip: true
        TextEdit {
            id: edit
            objectName: "codeField"
            width: parent.width
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            font.family: "JetBrains Mono"
            font.pixelSize: 16
            text: root.content
        }
    }
}
)";

struct Measured
{
    double firstFrameMs = 0;
    // The second after the first frame: its longest frame and longest event-loop turn.
    double settlingFrameMs = 0;
    double settlingTurnMs = 0;
    double keystrokeFrameMs = 0;
    double longestFrameMs = 0;
};

// Runs the event loop for a second; gives its longest turn in ms.
double longestTurnOfASecond()
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    while (clock.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
    return longest / 1e6;
}

Measured run(const QByteArray &host, const QString &content)
{
    Measured result;
    ScreenKit::Scene scene({1200, 800});
    QElapsedTimer clock;
    // A frame lasts from the start of its work on the GUI thread (after the animations step,
    // before polish and sync) to its swap; the idle time between frames (a cursor blink's wait)
    // is no part of it. Swaps may come from the render thread.
    std::atomic<qint64> lastSwap{-1};
    std::atomic<qint64> frameStart{-1};
    std::atomic<qint64> longestFrame{0};
    std::atomic<bool> measuring{false};
    QObject::connect(scene.window(), &QQuickWindow::afterAnimating, scene.window(),
                     [&] { frameStart = clock.nsecsElapsed(); }, Qt::DirectConnection);
    QObject::connect(
        scene.window(), &QQuickWindow::frameSwapped, scene.window(),
        [&] {
            const qint64 now = clock.nsecsElapsed();
            lastSwap = now;
            const qint64 start = frameStart.load();
            if (measuring && start >= 0) {
                qint64 longest = longestFrame.load();
                while (now - start > longest && !longestFrame.compare_exchange_weak(longest, now - start)) {
                }
            }
        },
        Qt::DirectConnection);
    clock.start();
    if (!scene.loadSource(host, {{QStringLiteral("content"), content}})) {
        std::fprintf(stderr, "%s\n", qPrintable(scene.errors().join('\n')));
        return result;
    }
    if (!QTest::qWaitFor([&] { return lastSwap.load() >= 0; }, 120000))
        std::fprintf(stderr, "no frame was drawn\n");
    result.firstFrameMs = lastSwap.load() / 1e6;
    measuring = true;
    result.settlingTurnMs = longestTurnOfASecond();
    measuring = false;
    result.settlingFrameMs = longestFrame.exchange(0) / 1e6;
    scene.settle(500, 60000);

    // The visual tree: the page's items are not QObject children of the window's content item, so
    // a search of the QObject children found nothing and no keystroke was ever measured.
    QQuickItem *field = scene.find(QStringLiteral("codeField"));
    if (!field) {
        std::fprintf(stderr, "no text field was found\n");
        return result;
    }
    field->forceActiveFocus();
    field->setProperty("cursorPosition", content.size() / 2);
    scene.settle(500, 60000);

    // The keystroke: from the key event to the first frame that shows it, then every frame of the
    // following second.
    lastSwap = -1;
    frameStart = -1;
    const qint64 pressed = clock.nsecsElapsed();
    QTest::keyClick(scene.window(), Qt::Key_Z);
    // The key is handled inside keyClick: the work it caused counts from the press on.
    frameStart = pressed;
    measuring = true;
    QElapsedTimer window;
    window.start();
    while (window.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (result.keystrokeFrameMs == 0 && lastSwap.load() >= 0)
            result.keystrokeFrameMs = (lastSwap.load() - pressed) / 1e6;
    }
    measuring = false;
    result.longestFrameMs = std::max(result.keystrokeFrameMs, longestFrame.load() / 1e6);
    if (field->property("length").toInt() != content.size() + 1)
        std::fprintf(stderr, "the keystroke did not reach the text\n");
    return result;
}

struct PathMeasured
{
    double formMs = 0;
    double pressToPageMs = 0;
    double pressToFirstFrameMs = 0;
    double loopHeldMs = 0;
    double settlingFrameMs = 0;
    double settlingTurnMs = 0;
    bool sameText = false;
};

// The stored profile opened as a user does: the edit form from the profiles page (what the card's
// Edit entry opens), then its Edit chip. The first frame is the first one drawn with the editor
// page in it; the longest turn of the event loop in between shows how long the window froze.
PathMeasured runRealPath(const QString &content)
{
    PathMeasured result;
    Harness h(Harness::Clock::realTime);
    const std::string document = content.toStdString();
    seedStoredProfile(h, h.serveSubscription("/sub", document), document);
    h.load();
    WindowedScreenHost host;
    h.app().global().setScreenHost(&host);
    h.start();
    if (!h.until([&] { return h.read(currentProfileProvider).has_value(); }, std::chrono::seconds(120))) {
        std::fprintf(stderr, "the stored profile was not read\n");
        return result;
    }
    const Profile profile = *h.read(currentProfileProvider);
    ScreenKit::Scene scene({1200, 800});
    h.controller().updateViewSize(QSizeF(scene.window()->size()));
    h.until([&] { return h.read(contentWidthProvider) == scene.window()->width(); });
    const QByteArray qml = "import QtQuick\nimport Orvane.Widgets\n"
                           "BaseNavigator { objectName: \"rootNavigator\"; animated: false;"
                           " initialPage: \"qrc:/Orvane/Profiles/ProfilesPage.qml\" }\n";
    if (!scene.loadSource(qml)) {
        std::fprintf(stderr, "%s\n", qPrintable(scene.errors().join('\n')));
        return result;
    }
    Shell::instance()->setRootNavigator(scene.page());
    // The application settles with the big profile (the core's setup of it) before the press.
    h.until([&] {
        QCoreApplication::processEvents();
        return !h.realPartyBusy();
    }, std::chrono::seconds(120));
    scene.settle(1000, 120000);
    auto *navigator = qobject_cast<BaseNavigator *>(scene.page());

    QElapsedTimer clock;
    clock.start();
    navigator->openExtend(QStringLiteral("qrc:/Orvane/Profiles/EditProfileSheet.qml"),
                          {{"profileId", QString::number(profile.id)}});
    const auto shown = [&](const char *name) {
        QQuickItem *item = scene.find(QString::fromLatin1(name));
        return item && item->isVisible();
    };
    h.until([&] {
        QCoreApplication::processEvents();
        return shown("storedFileRow");
    }, std::chrono::seconds(120));
    result.formMs = clock.nsecsElapsed() / 1e6;
    scene.settle(500, 60000);

    // A frame counts once the page is in the scene when the frame starts.
    std::atomic<qint64> pageFrameStart{-1};
    std::atomic<qint64> firstPageSwap{-1};
    std::atomic<qint64> frameStart{-1};
    std::atomic<qint64> longestFrame{0};
    const QMetaObject::Connection animating = QObject::connect(
        scene.window(), &QQuickWindow::afterAnimating, scene.window(),
        [&] {
            frameStart = clock.nsecsElapsed();
            if (pageFrameStart.load() < 0 && shown("EditorPage"))
                pageFrameStart = frameStart.load();
        },
        Qt::DirectConnection);
    const QMetaObject::Connection swapped = QObject::connect(
        scene.window(), &QQuickWindow::frameSwapped, scene.window(),
        [&] {
            const qint64 now = clock.nsecsElapsed();
            if (pageFrameStart.load() >= 0 && firstPageSwap.load() < 0)
                firstPageSwap = now;
            else if (firstPageSwap.load() >= 0) {
                qint64 longest = longestFrame.load();
                while (now - frameStart.load() > longest && !longestFrame.compare_exchange_weak(longest, now - frameStart.load())) {
                }
            }
        },
        Qt::DirectConnection);
    QQuickItem *chip = scene.find(QStringLiteral("editFileChip"));
    if (!chip) {
        std::fprintf(stderr, "the form has no Edit chip\n");
        return result;
    }
    const qint64 pressed = clock.nsecsElapsed();
    qint64 lastTurn = pressed;
    qint64 longestTurn = 0;
    qint64 pageSeen = -1;
    QMetaObject::invokeMethod(chip, "clicked");
    QElapsedTimer limit;
    limit.start();
    while (firstPageSwap.load() < 0 && limit.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 now = clock.nsecsElapsed();
        longestTurn = std::max(longestTurn, now - lastTurn);
        lastTurn = now;
        if (pageSeen < 0 && scene.find(QStringLiteral("EditorPage")))
            pageSeen = now;
    }
    if (firstPageSwap.load() < 0)
        std::fprintf(stderr, "the editor page was never drawn\n");
    else
        result.settlingTurnMs = longestTurnOfASecond();
    QObject::disconnect(animating);
    QObject::disconnect(swapped);
    result.settlingFrameMs = longestFrame.load() / 1e6;
    result.pressToPageMs = (pageSeen - pressed) / 1e6;
    result.pressToFirstFrameMs = (firstPageSwap.load() - pressed) / 1e6;
    result.loopHeldMs = longestTurn / 1e6;
    if (QQuickItem *editor = scene.find(QStringLiteral("EditorPage"))) {
        auto *document = qvariant_cast<EditorDocumentViewModel *>(editor->property("document"));
        const QString shownText = document ? document->text() : QString();
        result.sameText = shownText == content;
    }
    scene.settle(500, 60000);
    h.app().global().setScreenHost(nullptr);
    Shell::instance()->setRootNavigator(nullptr);
    h.exit();
    return result;
}

// One leg's figures, as a line the parent reads: "leg <name> <key>=<value>...".
void printLeg(const char *name, const std::map<std::string, double> &figures)
{
    std::printf("leg %s", name);
    for (const auto &[key, value] : figures)
        std::printf(" %s=%.1f", key.c_str(), value);
    std::printf("\n");
    std::fflush(stdout);
}

std::map<std::string, double> figuresOf(const Measured &m)
{
    return {{"first", m.firstFrameMs}, {"settlingFrame", m.settlingFrameMs}, {"settlingTurn", m.settlingTurnMs},
            {"keystroke", m.keystrokeFrameMs}, {"longest", m.longestFrameMs}};
}

// Runs the named legs in this process, in order, after the warm-up.
void runLegs(const QStringList &legs, const QString &content)
{
    // Warm-up: fonts and QML caches are loaded once per process.
    run(kPlainHost, makeProfile(64 * 1024));
    for (const QString &leg : legs) {
        if (leg == QLatin1String("plain")) {
            printLeg("plain", figuresOf(run(kPlainHost, content)));
        } else if (leg == QLatin1String("editor")) {
            printLeg("editor", figuresOf(run(kEditorHost, content)));
        } else if (leg == QLatin1String("path")) {
            const PathMeasured path = runRealPath(content);
            printLeg("path", {{"form", path.formMs}, {"page", path.pressToPageMs}, {"first", path.pressToFirstFrameMs},
                              {"held", path.loopHeldMs}, {"settlingFrame", path.settlingFrameMs},
                              {"settlingTurn", path.settlingTurnMs}, {"sameText", path.sameText ? 1.0 : 0.0}});
        }
    }
}

using Legs = std::map<QString, std::map<QString, double>>;

// Starts this program for the legs given; gives the figures each leg printed.
Legs runChild(const QString &megabytes, const QString &legs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {megabytes, QStringLiteral("--legs"), legs});
    Legs out;
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        std::fprintf(stderr, "the run of %s failed\n", qPrintable(legs));
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 2 || parts.first() != "leg")
            continue;
        for (qsizetype i = 2; i < parts.size(); ++i) {
            const QList<QByteArray> pair = parts.at(i).split('=');
            if (pair.size() == 2)
                out[QString::fromLatin1(parts.at(1))][QString::fromLatin1(pair.at(0))] = pair.at(1).toDouble();
        }
    }
    return out;
}

void report(const char *title, const Legs &legs)
{
    auto at = [&](const char *leg, const char *key) {
        const auto l = legs.find(QString::fromLatin1(leg));
        if (l == legs.end())
            return 0.0;
        const auto v = l->second.find(QString::fromLatin1(key));
        return v == l->second.end() ? 0.0 : v->second;
    };
    std::printf("\n%s\n", title);
    std::printf("%-22s %14s %22s %22s %20s %20s\n", "", "first frame ms", "next second: frame ms", "next second: turn ms",
                "keystroke->frame ms", "longest frame ms");
    for (const char *leg : {"plain", "editor"}) {
        std::printf("%-22s %14.1f %22.1f %22.1f %20.1f %20.1f\n", std::strcmp(leg, "plain") == 0 ? "plain TextEdit" : "code editor",
                    at(leg, "first"), at(leg, "settlingFrame"), at(leg, "settlingTurn"), at(leg, "keystroke"), at(leg, "longest"));
    }
    std::printf("ratio first frame: %.2f, ratio longest frame after the keystroke: %.2f (goal <= 2.0 each); "
                "longest frame after the keystroke: %.1f ms (goal <= 50)\n",
                at("editor", "first") / std::max(at("plain", "first"), 0.001),
                at("editor", "longest") / std::max(at("plain", "longest"), 0.001), at("editor", "longest"));
    std::printf("stored profile: edit form shown %.1f ms after it was opened; Edit pressed -> page created %.1f ms, "
                "-> first frame %.1f ms; longest event-loop turn in between %.1f ms; in the next second: longest frame "
                "%.1f ms, longest turn %.1f ms; same text shown: %s\n",
                at("path", "form"), at("path", "page"), at("path", "first"), at("path", "held"), at("path", "settlingFrame"),
                at("path", "settlingTurn"), at("path", "sameText") > 0 ? "yes" : "NO");
    std::printf("ratio stored profile -> first frame / the page's own first frame: %.2f (goal <= 1.5)\n",
                at("path", "first") / std::max(at("editor", "first"), 0.001));
}

} // namespace

int main(int argc, char **argv)
{
    // File locations and a debouncer as the application services install them for a run.
    ScopedRunEnvironment run;
    ScreenKit::choosePlatform();
    QGuiApplication app(argc, argv);
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    Shell::instance()->resetForTests();
    Theme::instance()->setAnimationDuration(0);
    // `editor_bench [megabytes]`: the size of the profile (5 by default; a smaller one shows where
    // the time goes without waiting for the full figure). `--legs a,b` (plain, editor, path) runs
    // those legs in this process and prints their figures.
    const QStringList args = app.arguments();
    const QString megabytesArg = args.size() > 1 && !args.at(1).startsWith(QLatin1String("--")) ? args.at(1) : QStringLiteral("5");
    const double megabytes = std::max(0.1, megabytesArg.toDouble());
    const QString content = makeProfile(qsizetype(megabytes * 1024 * 1024));
    if (const qsizetype legsAt = args.indexOf(QStringLiteral("--legs")); legsAt >= 0 && legsAt + 1 < args.size()) {
        runLegs(args.at(legsAt + 1).split(QLatin1Char(',')), content);
        return 0;
    }
    std::printf("document: %.1f MB, %lld lines\n", content.toUtf8().size() / 1048576.0,
                static_cast<long long>(content.count(QLatin1Char('\n'))));
    Legs fresh;
    for (const char *leg : {"plain", "editor", "path"}) {
        const Legs one = runChild(megabytesArg, QString::fromLatin1(leg));
        fresh.insert(one.begin(), one.end());
    }
    report("each leg in a fresh process:", fresh);
    report("all legs in one process (plain TextEdit, page, stored profile, in that order):",
           runChild(megabytesArg, QStringLiteral("plain,editor,path")));
    return 0;
}
