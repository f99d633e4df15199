// The baseline of the window benchmarks: a bare Qt Quick window showing one rectangle. Prints
// "window: first frame" when it has drawn its first frame, then ends (--exit) or idles.
#include <cstdio>
#include <cstring>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool exitAfterFirstFrame = argc > 1 && std::strcmp(argv[1], "--exit") == 0;
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
Window {
    visible: true
    width: 1280
    height: 720
    Rectangle { anchors.fill: parent; anchors.margins: 40; color: "steelblue" }
}
)");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    bool reported = false;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [&] {
            if (reported)
                return;
            reported = true;
            std::printf("window: first frame\n");
            std::fflush(stdout);
            if (exitAfterFirstFrame)
                QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
    return QGuiApplication::exec();
}
