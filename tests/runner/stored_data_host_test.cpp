// What the host program does with the files it keeps when they are damaged or shared: the real
// `orvane` on a private home.
#include <csignal>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <SQLiteCpp/Database.h>

#include "host_process.h"
#include "shell/startup/host_launch.h"
#include "support/async_test.h"
#include "windowed_host_fixture.h"

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

class StoredDataHost : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (QProcess *p : {&m_first, &m_second})
            killProcess(*p);
    }

    void startHeadless(QProcess &process, const QStringList &arguments)
    {
        process.setProcessEnvironment(hostEnvironment(m_home.path()));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setProgram(binDir() + QStringLiteral("/orvane"));
        process.setArguments(QStringList{QStringLiteral("--headless"), QStringLiteral("--no-system-proxy"),
                                         QStringLiteral("--mixed-port"), QString::number(freePort())}
                             + arguments);
        process.start();
        ASSERT_TRUE(process.waitForStarted());
    }

    // Runs a host for a while (a second by default) and returns what it printed; its exit code in
    // `code`.
    QString runFor1s(const QStringList &arguments, int &code, int seconds = 1)
    {
        QProcess process;
        startHeadless(process, QStringList{QStringLiteral("--seconds"), QString::number(seconds)} + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        code = process.exitCode();
        return QString::fromUtf8(process.readAll());
    }

    QTemporaryDir m_home;
    QProcess m_first;
    QProcess m_second;
};

// Two processes on one home would share the database and the settings file: the second run
// ends at once with a message, the first runs on.
TEST_F(StoredDataHost, ASecondRunOnTheSameHomeEndsAndTheFirstRunsOn)
{
    startHeadless(m_first, {});
    QString output;
    ASSERT_TRUE(waitUntil(
        [&] {
            output += QString::fromUtf8(m_first.readAll());
            return output.contains(QStringLiteral("core=connected"));
        },
        std::chrono::seconds(60)))
        << output.toStdString();

    startHeadless(m_second, {QStringLiteral("--seconds"), QStringLiteral("1")});
    ASSERT_TRUE(m_second.waitForFinished(30000));
    const QString second = QString::fromUtf8(m_second.readAll());
    EXPECT_EQ(m_second.exitCode(), 1) << second.toStdString();
    EXPECT_TRUE(second.contains(QLatin1String(HostLaunch::kRunningMessage))) << second.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("starting"))) << second.toStdString();

    EXPECT_EQ(m_first.state(), QProcess::Running);
    signalProcess(m_first, SIGTERM);
    ASSERT_TRUE(m_first.waitForFinished(30000));
    output += QString::fromUtf8(m_first.readAll());
    EXPECT_EQ(m_first.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("locked"))) << output.toStdString();

    // With the first gone the home is free again.
    int code = -1;
    const QString third = runFor1s({}, code);
    EXPECT_EQ(code, 0) << third.toStdString();
}

// A damaged database stops the start with the way out printed; only the option that consents
// moves it aside (kept beside, byte for byte) and starts with a fresh one.
TEST_F(StoredDataHost, ADamagedDatabaseIsKeptAsideOnlyWithConsent)
{
    int code = -1;
    QString output = runFor1s({}, code);
    ASSERT_EQ(code, 0) << output.toStdString();
    const QString database = findUnder(m_home.path(), QStringLiteral("database.sqlite"));
    ASSERT_FALSE(database.isEmpty());
    const QByteArray garbage = QByteArray("not a database, a damaged copy\n").repeated(300);

    for (const QByteArray &damaged : {garbage, readAll(database).left(50)}) {
        writeAll(database, damaged);
        QFile::remove(database + QStringLiteral(".damaged"));
        output = runFor1s({}, code);
        EXPECT_EQ(code, 1) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("The local database database.sqlite is damaged: "))) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("--repair-database"))) << output.toStdString();
        EXPECT_EQ(readAll(database), damaged) << "nothing is changed without consent";

        output = runFor1s({QStringLiteral("--repair-database")}, code);
        EXPECT_EQ(code, 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("damaged database kept as ") + database + QStringLiteral(".damaged")))
            << output.toStdString();
        EXPECT_EQ(readAll(database + QStringLiteral(".damaged")), damaged);
        SQLite::Database fresh(database.toStdString(), SQLite::OPEN_READONLY);
        EXPECT_EQ(fresh.execAndGet("SELECT count(*) FROM profiles").getInt(), 0);

        // The next start is an ordinary one.
        output = runFor1s({}, code);
        EXPECT_EQ(code, 0) << output.toStdString();
    }
}

// A settings file damaged by one byte: the start asks about it ("The cache is corrupt") instead of
// going on with defaults unasked, and a question left unconfirmed (a run without screens closes
// it unanswered) ends the run with the file as it was: the next start asks again.
TEST_F(StoredDataHost, ADamagedSettingsFileIsAskedAboutAndKeptUntilConfirmed)
{
    int code = -1;
    QString output = runFor1s({}, code);
    ASSERT_EQ(code, 0) << output.toStdString();
    const QString preferences = findUnder(m_home.path(), QStringLiteral("shared_preferences.json"));
    ASSERT_FALSE(preferences.isEmpty());
    const QByteArray sound = readAll(preferences);
    ASSERT_TRUE(sound.startsWith('{') && sound.endsWith('}')) << sound.toStdString();

    const QByteArray damaged = sound.left(sound.size() - 1);
    writeAll(preferences, damaged);
    for (int run = 1; run <= 2; ++run) {
        output = runFor1s({}, code);
        EXPECT_EQ(code, 0) << run << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("dialog: ")) && output.contains(QStringLiteral("The cache is corrupt")))
            << run << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("started: core connected"))) << run << output.toStdString();
        EXPECT_EQ(readAll(preferences), damaged) << run;
        EXPECT_FALSE(QFile::exists(preferences + QStringLiteral(".bak"))) << run;
    }
}

// What in a host's output means a screen is broken: a QML or Qt warning.
bool hasWarnings(const QString &output)
{
    static const QRegularExpression warning(QStringLiteral(
        "Cannot assign|is not defined|TypeError|ReferenceError|Binding loop|could not be loaded|QQmlComponent|"
        "Cannot read property|Unable to assign|\\.qml:\\d+|corrupted|double free"));
    return warning.match(output).hasMatch();
}

// The desktop's sign-out (SIGTERM) while the windowed start-up asks about a damaged settings
// file: the question is still open when the loop ends. Each of three runs ends by itself with 0
// and leaves the file as it was.
TEST_F(StoredDataHost, AStopSignalWhileTheWindowAsksAboutDamagedSettingsEndsCleanly)
{
    int code = -1;
    QString output = runFor1s({}, code);
    ASSERT_EQ(code, 0) << output.toStdString();
    const QString preferences = findUnder(m_home.path(), QStringLiteral("shared_preferences.json"));
    ASSERT_FALSE(preferences.isEmpty());
    const QByteArray sound = readAll(preferences);
    makeRuntimeFolder(m_home.path());

    const QByteArray damaged = sound.left(sound.size() - 1);
    for (int run = 1; run <= 3; ++run) {
        writeAll(preferences, damaged);
        QProcess window;
        window.setProcessEnvironment(hostEnvironment(m_home.path()));
        window.setProcessChannelMode(QProcess::MergedChannels);
        window.setProgram(binDir() + QStringLiteral("/orvane"));
        window.setArguments({QStringLiteral("--no-system-proxy"), QStringLiteral("--mixed-port"),
                             QString::number(freePort())});
        window.start();
        ASSERT_TRUE(window.waitForStarted());
        // The question shows a few seconds into the start; the stop comes once it is open and
        // the start has settled around it.
        output.clear();
        ASSERT_TRUE(waitUntil(
            [&] {
                output += QString::fromUtf8(window.readAll());
                return output.contains(QStringLiteral("window: first frame"));
            },
            std::chrono::seconds(60)))
            << output.toStdString();
        QThread::sleep(10);
        signalProcess(window, SIGTERM);
        ASSERT_TRUE(window.waitForFinished(60000)) << run;
        output += QString::fromUtf8(window.readAll());
        EXPECT_EQ(window.exitStatus(), QProcess::NormalExit) << run << output.toStdString();
        EXPECT_EQ(window.exitCode(), 0) << run << output.toStdString();
        EXPECT_FALSE(hasWarnings(output)) << run << output.toStdString();
        EXPECT_EQ(readAll(preferences), damaged) << run << ": an unanswered question clears nothing";
    }
}

// The home on a small file system of its own that is then filled: adding a subscription says the
// disk is full, never "Unknown network error", and so does a settings change that cannot be
// stored. Needs the right to mount (CI runs as root).
TEST_F(StoredDataHost, AFullDiskIsNamedWhenASubscriptionOrASettingCannotBeStored)
{
    const QString data = m_home.path() + QStringLiteral("/.local/share");
    QDir().mkpath(data);
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=4m,mode=0700"), QStringLiteral("tmpfs"), data})
        != 0)
        GTEST_SKIP() << "no right to mount a small file system here";
    struct Unmount
    {
        QString folder;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), folder}); }
    } unmount{data};
    QProcess cloud;
    cloud.setProgram(binDir() + QStringLiteral("/orvane-cloud-standin"));
    cloud.setArguments({QStringLiteral("--sample"), QStringLiteral("/sample")});
    cloud.start();
    ASSERT_TRUE(cloud.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return cloud.canReadLine(); }));
    const QString subscription = QStringLiteral("http://127.0.0.1:%1/sample").arg(QString::fromUtf8(cloud.readLine()).trimmed());

    int code = -1;
    QString output = runFor1s({}, code);
    ASSERT_EQ(code, 0) << output.toStdString();
    {
        QFile filler(data + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // Whatever room a smaller write still finds goes too.
        const QByteArray byte(1, 'f');
        while (filler.write(byte) == 1 && filler.flush()) {
        }
    }
    output = runFor1s({QStringLiteral("--add-subscription"), subscription}, code);
    EXPECT_TRUE(output.contains(QStringLiteral("dialog: Add Profile: The disk is full: free some space and try again.")))
        << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("Unknown network error"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("profile added"))) << output.toStdString();

    // A settings change the file cannot take is told by name, not only logged.
    output = runFor1s({QStringLiteral("--mixed-port"), QString::number(freePort())}, code, 3);
    EXPECT_TRUE(output.contains(QStringLiteral("notice: The disk is full: free some space and try again.")))
        << output.toStdString();
    cloud.terminate();
    cloud.waitForFinished(5000);
}

using StartupScreens = WindowedHostTest;

// A start that ends on the error screen shows the window with it at once: the process never
// runs on unseen until a second start.
TEST_F(StartupScreens, AFailedStartShowsItsErrorScreenAtTheFirstStart)
{
    start(m_first);
    ASSERT_TRUE(printed(m_first, m_firstOut, QStringLiteral("controller: attached"))) << m_firstOut.toStdString();
    signalProcess(m_first, SIGTERM);
    ASSERT_TRUE(m_first.waitForFinished(30000));
    const QString database = findUnder(m_home.path(), QStringLiteral("database.sqlite"));
    ASSERT_FALSE(database.isEmpty());
    writeAll(database, QByteArray("garbage").repeated(1000));

    m_firstOut.clear();
    start(m_first);
    ASSERT_TRUE(printed(m_first, m_firstOut, QStringLiteral("window: shown for the start-up screen error")))
        << m_firstOut.toStdString();
    EXPECT_TRUE(m_firstOut.contains(QStringLiteral("bootstrap: error"))) << m_firstOut.toStdString();
    EXPECT_TRUE(m_firstOut.contains(QStringLiteral("file is not a database"))) << m_firstOut.toStdString();
    signalProcess(m_first, SIGTERM);
    ASSERT_TRUE(m_first.waitForFinished(30000));
    EXPECT_EQ(m_first.exitCode(), 0);
    EXPECT_EQ(readAll(database), QByteArray("garbage").repeated(1000));
}

} // namespace
