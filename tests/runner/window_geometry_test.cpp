// The main window's geometry and close button as a user meets them, on a real X display (the
// suite runs under xvfb): the first start is centred at its default size with the minimum size
// set, a window moved and resized by the display comes back there at the next start, a saved
// position on no display leaves the window where the host put it, and the close button hides the
// window or ends the program by the minimise-on-exit setting. xvfb has no window manager, so
// xdotool moves and resizes the window the way one would. Each test has an X server of its own:
// on the suite's shared display another program's window can be mapped over ours and take the
// click meant for our close button.
#include <csignal>

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QStandardPaths>

#include <optional>

#include "common/app_path.h"
#include "windowed_host_fixture.h"

namespace {

// The private X server's display name, for the tools as much as for the host.
QString g_display;

// Runs a display tool on the private display and returns what it printed (empty when it failed).
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), g_display);
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// "KEY=value" lines of `xdotool ... --shell`.
int shellValue(const QString &output, const QString &key)
{
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1).toInt();
    return -1;
}

// The viewable main window ("OV") of a process, if it shows one.
std::optional<QString> visibleWindowOf(qint64 pid)
{
    const QString found = runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                              QStringLiteral("--pid"), QString::number(pid),
                                                              QStringLiteral("--name"), QStringLiteral("^OV$")});
    const QStringList ids = found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (ids.isEmpty())
        return std::nullopt;
    return ids.last();
}

QRect geometryOf(const QString &window)
{
    const QString shell = runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    return {shellValue(shell, QStringLiteral("X")), shellValue(shell, QStringLiteral("Y")),
            shellValue(shell, QStringLiteral("WIDTH")), shellValue(shell, QStringLiteral("HEIGHT"))};
}

QSize displaySize()
{
    const QString shell = runTool(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry"), QStringLiteral("--shell")});
    return {shellValue(shell, QStringLiteral("WIDTH")), shellValue(shell, QStringLiteral("HEIGHT"))};
}

class WindowGeometry : public WindowedHostTest
{
protected:
    void SetUp() override
    {
        WindowedHostTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps.sh)";
        // Xvfb picks a free display number itself and prints it once it accepts clients.
        m_xserver.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                                 QStringLiteral("tcp")});
        ASSERT_TRUE(m_xserver.waitForStarted(20000));
        while (!m_xserver.canReadLine() && m_xserver.waitForReadyRead(30000)) {
        }
        const QString number = QString::fromLatin1(m_xserver.readLine()).trimmed();
        ASSERT_FALSE(number.isEmpty()) << m_xserver.readAllStandardError().toStdString();
        g_display = QLatin1Char(':') + number;
    }

    void TearDown() override
    {
        WindowedHostTest::TearDown();
        m_xserver.terminate();
        if (!m_xserver.waitForFinished(10000))
            m_xserver.kill();
    }

    QProcess m_xserver;

    // Starts the host on the X display and waits for its window to be shown.
    QString startShown()
    {
        m_firstOut.clear();
        start(m_first, {}, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}, {QStringLiteral("DISPLAY"), g_display}});
        EXPECT_TRUE(printed(m_first, m_firstOut, QStringLiteral("controller: attached")))
            << m_firstOut.toStdString() << m_first.readAllStandardError().toStdString();
        std::optional<QString> window;
        EXPECT_TRUE(waitUntil([&] { return (window = visibleWindowOf(m_first.processId())).has_value(); },
                              std::chrono::seconds(30)));
        return window.value_or(QString());
    }

    // The exit sequence by signal: exit code 0 and no core left.
    void stop()
    {
        signalProcess(m_first, SIGTERM);
        ASSERT_TRUE(m_first.waitForFinished(30000));
        EXPECT_EQ(m_first.exitCode(), 0);
        EXPECT_TRUE(waitUntil([&] { return coresOfHome(m_home.path()).isEmpty(); }));
    }

    // Clicks our title bar's close button (the right-most button of the 40 px strip).
    static void clickClose(const QString &window)
    {
        const QRect g = geometryOf(window);
        runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(g.right() - 24),
                                            QString::number(g.top() + 20)});
        runTool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    }

    // The settings document the host keeps in the private home.
    QString settingsFile() const
    {
        QDirIterator it(m_home.path(), {QString::fromLatin1(AppPath::kPreferencesFileName)}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }

    // Reads the stored settings ("config" holds the settings document as text).
    QJsonObject storedConfig(QString *key = nullptr) const
    {
        QFile file(settingsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it.key() == QStringLiteral("config") || it.key().endsWith(QStringLiteral(".config"))) {
                if (key)
                    *key = it.key();
                return QJsonDocument::fromJson(it.value().toString().toUtf8()).object();
            }
        return {};
    }

    // Changes the stored settings while the host is not running.
    void editConfig(const std::function<void(QJsonObject &)> &edit)
    {
        QString key;
        QJsonObject config = storedConfig(&key);
        ASSERT_FALSE(key.isEmpty()) << "no stored settings in " << settingsFile().toStdString();
        edit(config);
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        all[key] = QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(all).toJson());
    }

    static void setWindowProps(QJsonObject &config, double left, double top, double width, double height)
    {
        config[QStringLiteral("windowProps")] = QJsonObject{{QStringLiteral("left"), left},
                                                            {QStringLiteral("top"), top},
                                                            {QStringLiteral("width"), width},
                                                            {QStringLiteral("height"), height}};
    }
};

TEST_F(WindowGeometry, AMovedAndResizedWindowComesBackThereAndTheCloseButtonQuitsWithoutATray)
{
    // First start: default size, centred on the display, minimum size set on the window.
    QString window = startShown();
    ASSERT_FALSE(window.isEmpty());
    const QSize screen = displaySize();
    const QRect first = geometryOf(window);
    EXPECT_EQ(first.size(), QSize(680, 580));
    EXPECT_NEAR(first.x(), (screen.width() - 680) / 2, 1);
    EXPECT_NEAR(first.y(), (screen.height() - 580) / 2, 1);
    const QString hints = runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_NORMAL_HINTS")});
    EXPECT_TRUE(hints.contains(QStringLiteral("minimum size: 380 by 400"))) << hints.toStdString();

    // The display moves and resizes it; the settings follow once both have ended.
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), window, QStringLiteral("220"), QStringLiteral("130")});
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), window, QStringLiteral("900"), QStringLiteral("640")});
    ASSERT_TRUE(waitUntil([&] { return geometryOf(window) == QRect(220, 130, 900, 640); }, std::chrono::seconds(20)))
        << "window at " << geometryOf(window).x() << "," << geometryOf(window).y();

    // Minimise-on-exit is on by default, but no tray host runs on this display to hold the
    // application: a hidden window could come back only through a second start, so the close
    // button ends the program through the exit sequence, the geometry saved.
    clickClose(window);
    ASSERT_TRUE(m_first.waitForFinished(60000)) << "the close button without a tray host did not end the program";
    EXPECT_EQ(m_first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_first.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return coresOfHome(m_home.path()).isEmpty(); }));
    const QJsonObject saved = storedConfig()[QStringLiteral("windowProps")].toObject();
    EXPECT_EQ(saved[QStringLiteral("left")].toDouble(), 220) << QJsonDocument(saved).toJson().toStdString();
    EXPECT_EQ(saved[QStringLiteral("top")].toDouble(), 130);
    EXPECT_EQ(saved[QStringLiteral("width")].toDouble(), 900);
    EXPECT_EQ(saved[QStringLiteral("height")].toDouble(), 640);

    // Next start: the moved and resized window. With minimise-on-exit off, the close button ends
    // the program through the exit sequence.
    editConfig([](QJsonObject &config) {
        QJsonObject app = config[QStringLiteral("appSettingProps")].toObject();
        app[QStringLiteral("minimizeOnExit")] = false;
        config[QStringLiteral("appSettingProps")] = app;
    });
    window = startShown();
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(geometryOf(window), QRect(220, 130, 900, 640));
    clickClose(window);
    ASSERT_TRUE(m_first.waitForFinished(60000)) << "the close button did not end the program";
    EXPECT_EQ(m_first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_first.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return coresOfHome(m_home.path()).isEmpty(); }));
}

TEST_F(WindowGeometry, ASavedPositionIsUsedOnlyWhenACornerLiesOnADisplay)
{
    // A first run leaves the settings document to edit.
    ASSERT_FALSE(startShown().isEmpty());
    stop();
    const QSize screen = displaySize();
    struct Case
    {
        const char *name;
        QRectF saved;
        QRect expected;
    };
    const Case cases[] = {
        // Only the far corner lies on the display: the position is used as saved.
        {"far corner on the display", QRectF(-300, -200, 700, 600), QRect(-300, -200, 700, 600)},
        {"top-left corner on the display", QRectF(150, 90, 700, 600), QRect(150, 90, 700, 600)},
        // On no display at all: neither moved nor centred, the host's own place (10, 10).
        {"on no display", QRectF(screen.width() + 500, screen.height() + 500, 700, 600), QRect(10, 10, 700, 600)},
        // Both 0: centred, with the saved size.
        {"at the origin", QRectF(0, 0, 720, 610),
         QRect((screen.width() - 720) / 2, (screen.height() - 610) / 2, 720, 610)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editConfig([&](QJsonObject &config) { setWindowProps(config, c.saved.x(), c.saved.y(), c.saved.width(), c.saved.height()); });
        const QString window = startShown();
        ASSERT_FALSE(window.isEmpty());
        const QRect shown = geometryOf(window);
        EXPECT_EQ(shown.size(), c.expected.size());
        EXPECT_NEAR(shown.x(), c.expected.x(), 1);
        EXPECT_NEAR(shown.y(), c.expected.y(), 1);
        stop();
    }
}

} // namespace
