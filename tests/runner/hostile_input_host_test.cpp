// What the host program keeps of a subscription server's hostile answer, and whose files it takes
// for its single-instance guard: the real `orvane --headless` on a private home, against a server
// on 127.0.0.1 that answers with the headers a test gives.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QLockFile>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <csignal>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "host_process.h"
#include "shell/startup/host_launch.h"
#include "support/async_test.h"
#include "support/subscription_profile.h"

namespace {

// Answers every request with one fixed HTTP answer and closes the connection.
class CannedServer
{
public:
    explicit CannedServer(QByteArray answer) : m_answer(std::move(answer))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection()) {
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] {
                    m_request += client->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    m_request.clear();
                    client->write(m_answer);
                    client->disconnectFromHost();
                });
            }
        });
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path); }

private:
    QByteArray m_answer;
    QByteArray m_request;
    QTcpServer m_server;
};

QByteArray subscriptionAnswer(const std::vector<std::string> &headers)
{
    const std::string body = SubscriptionProfile::plainNodes(2);
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n";
    for (const auto &header : headers)
        answer += header + "\r\n";
    answer += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return QByteArray::fromStdString(answer);
}

class HostileInputHost : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (QProcess *p : {&m_first, &m_second})
            killProcess(*p);
    }

    static void start(QProcess &process, const QProcessEnvironment &env, const QStringList &arguments)
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setProgram(binDir() + QStringLiteral("/orvane"));
        process.setArguments(QStringList{QStringLiteral("--headless"), QStringLiteral("--no-system-proxy"),
                                         QStringLiteral("--mixed-port"), QString::number(freePort())}
                             + arguments);
        process.start();
        ASSERT_TRUE(process.waitForStarted());
    }

    // Runs a host until it ends by itself, serving the test's servers meanwhile; what it printed.
    static QString runToEnd(const QProcessEnvironment &env, const QStringList &arguments, int &code)
    {
        QProcess process;
        start(process, env, arguments);
        QString output;
        EXPECT_TRUE(waitUntil(
            [&] {
                output += QString::fromUtf8(process.readAll());
                return process.state() == QProcess::NotRunning;
            },
            std::chrono::seconds(60)));
        output += QString::fromUtf8(process.readAll());
        code = process.exitCode();
        return output;
    }

    static bool printed(QProcess &process, QString &output, const QString &text)
    {
        return waitUntil(
            [&] {
                output += QString::fromUtf8(process.readAll());
                return output.contains(text);
            },
            std::chrono::seconds(60));
    }

    struct StoredProfile
    {
        std::string label;
        nlohmann::json figures;
    };
    static std::vector<StoredProfile> storedProfiles(const QString &home)
    {
        std::vector<StoredProfile> rows;
        QDirIterator it(home, {QStringLiteral("database.sqlite")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        if (!it.hasNext())
            return rows;
        SQLite::Database database(it.next().toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement query(database, "SELECT label, subscription_info FROM profiles");
        while (query.executeStep())
            rows.push_back({query.getColumn(0).getString(), query.getColumn(1).isNull()
                                                                ? nlohmann::json()
                                                                : nlohmann::json::parse(query.getColumn(1).getString())});
        return rows;
    }

    QProcess m_first;
    QProcess m_second;
};

struct FolderState
{
    bool exists = false;
    uid_t owner = 0;
    mode_t mode = 0;
};

FolderState folderState(const QString &path)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return {true, st.st_uid, mode_t(st.st_mode & 07777)};
}

constexpr uid_t kOtherUser = 65534;

} // namespace

// Usage figures out of range are kept as none (never negative, no expiry past the year 9999), a
// name's bidirectional marks never reach the stored label, and a repeated file-name header fails
// the add as a repeated usage header does.
TEST_F(HostileInputHost, ASubscriptionsHeadersAreStoredWithinRangeAndWithoutBidiMarks)
{
    const struct
    {
        const char *name;
        std::vector<std::string> headers;
        const char *label; // nullptr: the add fails with `error`
        nlohmann::json figures;
        const char *error;
    } cases[] = {
        {"hostile figures and a reversed name",
         {"subscription-userinfo: upload=-1; download=-5000; total=-9223372036854775808; expire=9300000000000000",
          "content-disposition: attachment; filename*=UTF-8''%E2%80%AEgpj.exe%E2%81%A6x"},
         "gpj.exex",
         {{"upload", 0}, {"download", 0}, {"total", 0}, {"expire", 0}},
         nullptr},
        {"a far expiry with an allowance, a quoted name with a comma",
         {"subscription-userinfo: upload=-1; download=5000; total=1073741824; expire=9300000000000000",
          "content-disposition: attachment; filename=\"\xE2\x80\xAB" "Tokyo, Osaka\xE2\x80\xAC.yaml\""},
         "Tokyo, Osaka.yaml",
         {{"upload", 0}, {"download", 5000}, {"total", 1073741824}, {"expire", 0}},
         nullptr},
        {"a repeated file name",
         {"subscription-userinfo: upload=1; download=2; total=3; expire=4",
          "content-disposition: attachment; filename=one.yaml", "content-disposition: attachment"},
         nullptr,
         nullptr,
         "\"content-disposition\" header has more than one value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        CannedServer server(subscriptionAnswer(c.headers));
        int code = -1;
        const QString output =
            runToEnd(hostEnvironment(home.path()),
                     {QStringLiteral("--add-subscription"), server.url(QStringLiteral("/sub")), QStringLiteral("--seconds"),
                      QStringLiteral("1")},
                     code);
        EXPECT_EQ(code, 0) << output.toStdString();
        const auto rows = storedProfiles(home.path());
        if (c.label) {
            EXPECT_TRUE(output.contains(QStringLiteral("profile added: ") + QString::fromUtf8(c.label)))
                << output.toStdString();
            ASSERT_EQ(rows.size(), 1u) << output.toStdString();
            EXPECT_EQ(rows[0].label, c.label);
            EXPECT_EQ(rows[0].figures, c.figures);
        } else {
            EXPECT_TRUE(rows.empty()) << output.toStdString();
            EXPECT_FALSE(output.contains(QStringLiteral("profile added"))) << output.toStdString();
            EXPECT_TRUE(output.contains(QString::fromUtf8(c.error))) << output.toStdString();
        }
    }
}

// Without a session runtime folder, the guard lives in a folder only the user can enter: another
// user's lock file in the shared temporary folder, or a folder of the user's name made first by
// another user, never keeps the program from starting, and the guard still keeps a second run out.
TEST_F(HostileInputHost, AnotherUsersFilesInTheTemporaryFolderNeverStopTheStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's files needs root";
    const QString userFolder = QStringLiteral("orvane-%1").arg(::geteuid());
    enum class Plant { nothing, formerLockFile, userFolder };
    const struct
    {
        const char *name;
        Plant plant;
        // Where the guard is expected: in the temporary folder, else in the home's cache folder.
        bool inTemporaryFolder;
    } cases[] = {
        {"nothing planted", Plant::nothing, true},
        {"another user's live lock under the former fixed name", Plant::formerLockFile, true},
        {"the user's folder made first by another user", Plant::userFolder, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        QTemporaryDir temporary;
        ASSERT_TRUE(home.isValid() && temporary.isValid());
        // The shared temporary folder, as /tmp is: anyone may create in it.
        ASSERT_EQ(::chmod(QFile::encodeName(temporary.path()).constData(), 01777), 0);

        // A live instance of another user: its lock is held (by this process) and its file is theirs.
        std::unique_ptr<QLockFile> planted;
        auto plantLock = [&](const QString &folder) {
            planted = std::make_unique<QLockFile>(folder + QLatin1Char('/') + QLatin1String(HostLaunch::kGuardName)
                                                  + QStringLiteral(".lock"));
            planted->setStaleLockTime(0);
            ASSERT_TRUE(planted->tryLock(0));
            ASSERT_EQ(::chown(QFile::encodeName(planted->fileName()).constData(), kOtherUser, kOtherUser), 0);
        };
        if (c.plant == Plant::formerLockFile)
            plantLock(temporary.path());
        if (c.plant == Plant::userFolder) {
            const QString folder = temporary.path() + QLatin1Char('/') + userFolder;
            ASSERT_TRUE(QDir().mkdir(folder));
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
            plantLock(folder);
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser), 0);
        }

        QProcessEnvironment env = hostEnvironment(home.path());
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), temporary.path());

        QString output;
        start(m_first, env, {});
        ASSERT_TRUE(printed(m_first, output, QStringLiteral("core=connected"))) << output.toStdString();

        const QString expected = c.inTemporaryFolder ? temporary.path() + QLatin1Char('/') + userFolder
                                                     : home.path() + QStringLiteral("/.cache/orvane-instance");
        const FolderState guardFolder = folderState(expected);
        EXPECT_TRUE(guardFolder.exists);
        EXPECT_EQ(guardFolder.owner, ::geteuid());
        EXPECT_EQ(guardFolder.mode, 0700u);
        EXPECT_TRUE(QFile::exists(expected + QLatin1Char('/') + QLatin1String(HostLaunch::kGuardName) + QStringLiteral(".lock")));

        int code = -1;
        const QString second = runToEnd(env, {QStringLiteral("--seconds"), QStringLiteral("1")}, code);
        EXPECT_EQ(code, 1) << second.toStdString();
        EXPECT_TRUE(second.contains(QLatin1String(HostLaunch::kRunningMessage))) << second.toStdString();

        signalProcess(m_first, SIGTERM);
        ASSERT_TRUE(m_first.waitForFinished(30000));
        output += QString::fromUtf8(m_first.readAll());
        EXPECT_EQ(m_first.exitCode(), 0) << output.toStdString();
        // Another user's files are left as they were.
        if (planted) {
            EXPECT_TRUE(QFile::exists(planted->fileName()));
        }
    }
}
