// Opens a 5 MB YAML profile (or the size given) in the code editor page and types one character
// in the middle of it; the same with a plain TextEdit holding the same text without highlighting,
// in the same run.
// Prints the time to the first frame and the longest frame after the keystroke for both, and the
// ratios. Run under xvfb-run so frames are really drawn.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "l10n/app_localizations.h"
#include "screen_kit.h"
#include "screen_platform.h"
#include "theme/qml/theme.h"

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
    double keystrokeFrameMs = 0;
    double longestFrameMs = 0;
};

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

} // namespace

int main(int argc, char **argv)
{
    ScreenKit::choosePlatform();
    QGuiApplication app(argc, argv);
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    Theme::instance()->setAnimationDuration(0);
    // `editor_bench [megabytes]`: the size of the profile (5 by default; a smaller one shows where
    // the time goes without waiting for the full figure).
    const double megabytes = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 5.0;
    const QString content = makeProfile(qsizetype(megabytes * 1024 * 1024));
    std::printf("document: %.1f MB, %lld lines\n", content.toUtf8().size() / 1048576.0,
                static_cast<long long>(content.count(QLatin1Char('\n'))));
    // Warm-up: fonts and QML caches are loaded once for both runs.
    run(kPlainHost, makeProfile(64 * 1024));
    const Measured plain = run(kPlainHost, content);
    const Measured editor = run(kEditorHost, content);
    std::printf("%-22s %14s %20s %20s\n", "", "first frame ms", "keystroke->frame ms", "longest frame ms");
    std::printf("%-22s %14.1f %20.1f %20.1f\n", "plain TextEdit", plain.firstFrameMs, plain.keystrokeFrameMs, plain.longestFrameMs);
    std::printf("%-22s %14.1f %20.1f %20.1f\n", "code editor", editor.firstFrameMs, editor.keystrokeFrameMs, editor.longestFrameMs);
    std::printf("ratio first frame: %.2f, ratio longest frame after the keystroke: %.2f (goal <= 2.0 each); "
                "longest frame after the keystroke: %.1f ms (goal <= 50)\n",
                editor.firstFrameMs / std::max(plain.firstFrameMs, 0.001),
                editor.longestFrameMs / std::max(plain.longestFrameMs, 0.001), editor.longestFrameMs);
    return 0;
}
