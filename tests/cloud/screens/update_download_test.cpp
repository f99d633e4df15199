// The update download against a real HTTP server on loopback: progress and speed, a server
// without a length, cancellation without a partial file, the fallback through the app's proxy,
// the safe file names, and the installer that starts only with a valid publisher signature.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <httplib.h>

#include "cloud/screens/installer_launcher.h"
#include "cloud/screens/update/update_download_view_model.h"
#include "cloud/screens/update_download_rules.h"
#include "cloud/screens/update_package_download.h"
#include "cloud_screens_support.h"

namespace {

using namespace UpdateDownloadRules;

// Each row pairs a download address with the file name it must yield. EXPECT_EQ lets the remaining
// rows run after a mismatch, and the address is printed to tell the rows apart.
TEST(UpdateDownloadRules, SavedNamesAreSafeWindowsNamesInsideTheFolder)
{
    struct Case
    {
        const char *address;
        const char *name;
    };
    // The expected names show the order of work: the last path piece is percent-decoded, then cut
    // again at slashes and backslashes, so "..%5C..%5Cevil.exe" becomes "evil.exe". Reserved
    // device names get a leading underscore whatever their case or extension, but COM10 is not
    // reserved and stays. Characters Windows forbids turn into underscores one for one, trailing
    // dots and spaces go, and a name without an extension gains ".exe".
    const Case cases[] = {
        {"https://dl.example/files/setup", "setup.exe"},
        {"https://dl.example/files/setup.msi", "setup.msi"},
        {"https://dl.example/", "vantor_update.exe"},
        {"https://dl.example", "vantor_update.exe"},
        {"https://dl.example/a/%20Orvane%20Setup%201.0.exe%20", "Orvane Setup 1.0.exe"},
        {"https://dl.example/a/..%5C..%5Cevil.exe", "evil.exe"},
        {"https://dl.example/a/..%2F..%2Fevil.exe", "evil.exe"},
        {"https://dl.example/a/..", "vantor_update.exe"},
        {"https://dl.example/a/x%3Ay%3F%2A%22%3C%3E%7C.exe", "x_y______.exe"},
        {"https://dl.example/a/setup.exe.%20.", "setup.exe"},
        {"https://dl.example/a/CON", "_CON.exe"},
        {"https://dl.example/a/nul.exe", "_nul.exe"},
        {"https://dl.example/a/com1.msi", "_com1.msi"},
        {"https://dl.example/a/COM10.exe", "COM10.exe"},
        {"https://dl.example/a/.hidden", ".hidden.exe"},
        {"https://dl.example/a/tab%09name.exe", "tab_name.exe"},
        {"https://dl.example/a/setup.exe?token=1#frag", "setup.exe"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolveSaveFileName(c.address), c.name) << c.address;
}

TEST(UpdateDownloadRules, PageVersionsSpeedLabelsAndSampling)
{
    EXPECT_EQ(compareVersion("6.6.1-beta", "6.6.1"), -1) << "a suffix part counts 0 here";
    // A leading "v" is ignored and a part that is absent counts as 0, so three parts can equal
    // four.
    EXPECT_EQ(compareVersion("v6.6.1", "6.6.1.0"), 0);
    // Parts compare as numbers: 10 is above 9, although as text "6.10" would sort before "6.9".
    EXPECT_EQ(compareVersion("6.10", "6.9"), 1);
    EXPECT_EQ(formatSpeedLabel(0), "--");
    EXPECT_EQ(formatSpeedLabel(-5), "--");
    // Units are powers of 1024: 512 / 1024 gives 0.5 KB/s, and 2,000,000 / 1,048,576 gives 1.907,
    // shown as 1.91 MB/s.
    EXPECT_EQ(formatSpeedLabel(512), "0.5 KB/s");
    EXPECT_EQ(formatSpeedLabel(2'000'000), "1.91 MB/s");

    using Clock = ProgressSampler::Clock;
    // Time points are passed in by hand, so the sampler is tested without sleeping and the speeds
    // come out exact.
    const auto t0 = Clock::time_point{} + std::chrono::hours(1);
    ProgressSampler sampler;
    sampler.start(t0);
    EXPECT_FALSE(sampler.sample(1000, 10'000'000, t0 + std::chrono::milliseconds(100))) << "not due yet";
    // The first accepted sample sets the speed without smoothing: 3,000,000 bytes over 1.5 s is
    // 2,000,000 per second. The refused sample must not have moved the starting point, or the
    // result would be 2,999,000 bytes over 1.4 s.
    EXPECT_TRUE(sampler.sample(3'000'000, 10'000'000, t0 + std::chrono::milliseconds(1500)));
    EXPECT_DOUBLE_EQ(sampler.speed(), 2'000'000.0);
    EXPECT_DOUBLE_EQ(sampler.progress(), 0.3);
    // This step brings 1,000,000 bytes in 1 s. The new rate weighs 0.18 against 0.82 for the old
    // speed, which gives 1,820,000.
    EXPECT_TRUE(sampler.sample(4'000'000, 10'000'000, t0 + std::chrono::milliseconds(2500)));
    EXPECT_DOUBLE_EQ(sampler.speed(), 2'000'000.0 * 0.82 + 1'000'000.0 * 0.18);
    // The last block is reported at once, even inside the interval.
    EXPECT_TRUE(sampler.sample(10'000'000, 10'000'000, t0 + std::chrono::milliseconds(2600)));
    EXPECT_DOUBLE_EQ(sampler.progress(), 1.0);
    // Without a length the progress stays where it is; the speed still moves.
    ProgressSampler unknown;
    unknown.start(t0);
    // A total of -1 means the length is unknown. 700,000 bytes in one second still give a speed,
    // while no fraction can be computed.
    EXPECT_TRUE(unknown.sample(700'000, -1, t0 + std::chrono::milliseconds(1000)));
    EXPECT_DOUBLE_EQ(unknown.progress(), 0.0);
    EXPECT_DOUBLE_EQ(unknown.speed(), 700'000.0);
}

// A file server on loopback: fixed bodies with a length, a chunked one without, and one that
// sends a first part and then a byte at a time until released.
class FileServer
{
public:
    static constexpr int kSize = 3 * 1024 * 1024;

    // Routes are registered before the listening thread starts, and the constructor returns only
    // once the server runs, so a test can request url() at once.
    FileServer() : body(kSize, 'x')
    {
        // The repeating alphabet makes a lost or misplaced block visible when contents are
        // compared: 26 does not divide the block sizes used here, so the letters after a gap no
        // longer line up.
        for (int i = 0; i < kSize; ++i)
            body[static_cast<std::size_t>(i)] = static_cast<char>('a' + i % 26);
        server.Get("/files/setup.exe", [this](const httplib::Request &, httplib::Response &res) {
            res.set_content(body, "application/octet-stream");
        });
        server.Get("/files/chunked.exe", [this](const httplib::Request &, httplib::Response &res) {
            // The library calls this again and again with the number of bytes sent so far. At 256
            // KiB a call, the 3 MiB body takes twelve writes, and the thirteenth call finds the
            // offset at the end and closes the stream with done().
            res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink &sink) {
                if (offset >= body.size()) {
                    sink.done();
                    return true;
                }
                const std::size_t n = std::min<std::size_t>(256 * 1024, body.size() - offset);
                return sink.write(body.data() + offset, n);
            });
        });
        server.Get("/files/slow.exe", [this](const httplib::Request &, httplib::Response &res) {
            // The full length is announced, but after the first 64 KiB only one byte follows every
            // 5 ms. The rest would take over four hours, so this transfer is still running
            // whenever a test cancels it.
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink &sink) {
                                         if (offset == 0) {
                                             // Set on a server thread and read by the test's
                                             // thread, hence atomic like the other flags.
                                             slowStarted = true;
                                             return sink.write(body.data(), 64 * 1024);
                                         }
                                         // A trickle after the first piece: a write fails once the
                                         // client has closed the connection.
                                         if (released || stopping)
                                             return false;
                                         std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                         if (!sink.write(body.data() + offset, 1)) {
                                             clientClosed = true;
                                             return false;
                                         }
                                         return true;
                                     });
        });
        // Requests in absolute form: the app's proxy.
        server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
            if (req.target.rfind("http://", 0) != 0)
                return httplib::Server::HandlerResponse::Unhandled;
            ++proxied;
            // The proxy role forwards nothing: it answers with its own body whatever host was
            // asked for, so it works even when that host is down.
            res.set_content(body, "application/octet-stream");
            return httplib::Server::HandlerResponse::Handled;
        });
        // The system picks a free port, so several servers can live side by side in one test.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FileServer()
    {
        // The flag goes up before stop() so that a slow transfer still in progress ends at its
        // next call instead of holding up the join. The thread must be joined before its member is
        // destroyed, or the program terminates.
        stopping = true;
        server.stop();
        thread.join();
    }
    // The path follows the port directly, so it has to begin with a slash.
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); }

    std::string body;
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::atomic<bool> released{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> slowStarted{false};
    std::atomic<bool> clientClosed{false};
    std::atomic<int> proxied{0};
};

// Holds the file as the real launcher does; records what it is asked to verify and start.
class RecordingLauncher final : public InstallerLauncher
{
public:
    // Returns whatever the test put into signature; tests that leave it untouched get the unsigned
    // case.
    Signature verify(const QString &path) override
    {
        verified.push_back(path);
        return signature;
    }
    bool start(const QString &path) override
    {
        started.push_back(path);
        return true;
    }
    Signature signature;
    std::vector<QString> verified;
    std::vector<QString> started;
};

// The view model is one shared instance, so its state is reset both before and after each test.
// The launcher and the proxy function are global hooks as well, and the fixture sets and clears
// them around its own members.
class UpdateDownloadTest : public CloudScreensFixture
{
protected:
    UpdateDownloadTest()
    {
        useController(env.paths());
        setInstallerLauncher(&launcher);
        operatorSettings().set("installerPublisher", "Test Publisher");
        state().resetForTests();
    }
    // This body runs before the members are destroyed, so the global launcher pointer is cleared
    // while launcher still exists. The proxy function is dropped too, since a test may have
    // installed one that refers to the fixture.
    ~UpdateDownloadTest() override
    {
        state().resetForTests();
        setInstallerLauncher(nullptr);
        UpdatePackageDownload::setAppProxyForTests({});
    }
    static UpdateDownloadViewModel &state() { return *UpdateDownloadViewModel::instance(); }
    // Gives bare file names, not paths, from the update folder of the fixture's own environment. A
    // folder that does not exist gives an empty list.
    QStringList savedFiles() { return QDir(runTask(env.paths().updatePackagesDirPath())).entryList(QDir::Files); }

    FileServer files;
    RecordingLauncher launcher;
    QObject page; // the page that started the download
};

TEST_F(UpdateDownloadTest, ADownloadShowsProgressAndIsNeverStartedUnsigned)
{
    std::vector<double> progress;
    QObject::connect(&state(), &UpdateDownloadViewModel::changed, &page, [&] {
        // The change that ends a download arrives with progress back at 0. Skipping it leaves the
        // completed 1.0 as the last recorded value.
        if (state().downloading())
            progress.push_back(state().progress());
    });
    QString savedPath;
    QObject::connect(&state(), &UpdateDownloadViewModel::savedWithoutStart, &page,
                     [&](QObject *, const QString &path) { savedPath = path; });
    // The spaces around the address must be trimmed, as the activeUrl check shows. The checks
    // before runTask also require that the call itself sets the state and the first notice,
    // without waiting for the transfer.
    auto task = state().downloadAndInstallTask(&page, "Windows", " " + files.url("/files/setup.exe") + " ");
    EXPECT_TRUE(state().downloading());
    EXPECT_EQ(state().activeUrl(), files.url("/files/setup.exe"));
    EXPECT_EQ(state().activeLabel(), "Windows");
    EXPECT_EQ(notice(), "开始下载更新包...");
    runTask(std::move(task));

    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0) << "the completed transfer is reported";
    EXPECT_FALSE(state().downloading());
    EXPECT_EQ(state().progress(), 0.0);
    EXPECT_EQ(state().activeUrl(), "");
    // Unsigned: verified, never started, and the page says the download failed.
    EXPECT_EQ(launcher.verified.size(), 1u);
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_EQ(notice(), "下载失败，请稍后重试");
    // The signal for a package saved without being started must stay silent here: a refused
    // signature is reported as a failure instead.
    EXPECT_TRUE(savedPath.isEmpty());
    const QStringList saved = savedFiles();
    ASSERT_EQ(saved.size(), 1);
    // The name is thirteen digits, an underscore and the resolved file name. The refused package
    // stays on disk, complete to the byte.
    EXPECT_TRUE(QRegularExpression("^\\d{13}_setup\\.exe$").match(saved[0]).hasMatch()) << saved[0].toStdString();
    QFile file(QDir(runTask(env.paths().updatePackagesDirPath())).filePath(saved[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), files.body);
}

// Three downloads share one launcher, so the started list adds up: empty after the wrong signer,
// one entry after the right one, and still one after the last.
TEST_F(UpdateDownloadTest, OnlyTheOperatorsSignatureStartsTheInstaller)
{
    launcher.signature = {true, "Someone Else"};
    runTask(state().downloadAndInstallTask(&page, "Windows", files.url("/files/setup.exe")));
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_EQ(notice(), "下载失败，请稍后重试");

    launcher.signature = {true, "Test Publisher"};
    runTask(state().downloadAndInstallTask(&page, "Windows", files.url("/files/setup.exe")));
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(notice(), "下载完成，已打开安装包");

    // With no publisher configured nothing passes.
    operatorSettings().set("installerPublisher", "");
    // The signer's empty name equals the empty setting, so a bare comparison would accept it. An
    // unset publisher has to be refused on its own.
    launcher.signature = {true, ""};
    runTask(state().downloadAndInstallTask(&page, "Windows", files.url("/files/setup.exe")));
    EXPECT_EQ(launcher.started.size(), 1u);
}

TEST_F(UpdateDownloadTest, AServerWithoutALengthStillDownloads)
{
    std::vector<double> progress;
    QObject::connect(&state(), &UpdateDownloadViewModel::changed, &page, [&] {
        if (state().downloading())
            progress.push_back(state().progress());
    });
    runTask(state().downloadAndInstallTask(&page, "macOS", files.url("/files/chunked.exe")));
    for (const double p : progress)
        EXPECT_EQ(p, 0.0) << "no length: the bar stays indeterminate";
    ASSERT_EQ(savedFiles().size(), 1);
    // With no announced length, the transfer cannot be checked against one, so the size on disk is
    // compared with what the server sent.
    EXPECT_EQ(QFileInfo(QDir(runTask(env.paths().updatePackagesDirPath())).filePath(savedFiles()[0])).size(),
              FileServer::kSize);
}

TEST_F(UpdateDownloadTest, CancelRemovesThePartialFileAndASecondDownloadIsRefused)
{
    auto task = state().downloadAndInstallTask(&page, "Windows", files.url("/files/slow.exe"));
    // Waiting for both the file and the first block makes the cancel hit a transfer in progress;
    // earlier, there would be no partial file to remove.
    ASSERT_TRUE(waitUntil([&] { return !savedFiles().isEmpty() && files.slowStarted.load(); }));
    // A second download while one runs: refused with its notice, nothing else changes.
    QObject other;
    runTask(state().downloadAndInstallTask(&other, "Android", files.url("/files/setup.exe")));
    EXPECT_EQ(notice(), "已有下载任务进行中，请先取消或等待完成");
    EXPECT_EQ(state().activeLabel(), "Windows");
    state().cancelDownload();
    // The first task is run to its end before the folder is inspected, so the checks see the
    // result of its cleanup.
    runTask(std::move(task));
    EXPECT_EQ(notice(), "已取消下载");
    EXPECT_TRUE(savedFiles().isEmpty()) << "no partial file";
    EXPECT_FALSE(state().downloading());
    EXPECT_TRUE(launcher.verified.empty());
    // Closing is noticed only when a trickled write fails, which can take a few writes, so this
    // waits rather than checking once.
    EXPECT_TRUE(waitUntil([&] { return files.clientClosed.load(); })) << "the cancelled transfer goes on";
    files.released = true;
}

TEST_F(UpdateDownloadTest, ADirectFailureIsRetriedThroughTheAppProxy)
{
    // The address's own server is gone; the app proxy (the file server in proxy mode) answers.
    FileServer gone;
    const QString address = gone.url("/files/setup.exe");
    // Stopping the server leaves a well-formed address whose port no longer answers, so the direct
    // attempt fails.
    gone.server.stop();
    UpdatePackageDownload::setAppProxyForTests(
        [this](const QUrl &) { return QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", static_cast<quint16>(files.port)); });
    LogCapture lines;
    runTask(state().downloadAndInstallTask(&page, "Windows", address));
    // Exactly one request reached the proxy, and the log line shows that the direct attempt came
    // first and failed.
    EXPECT_EQ(files.proxied.load(), 1);
    EXPECT_TRUE(lines.contains("update package direct download failed: "));
    ASSERT_EQ(savedFiles().size(), 1);
    EXPECT_EQ(notice(), "下载失败，请稍后重试") << "downloaded, then refused unsigned";

    // Both fail: the transfer error is shown, no file is left.
    UpdatePackageDownload::setAppProxyForTests(
        [&](const QUrl &) { return QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", static_cast<quint16>(gone.port)); });
    // The first round left its refused package here. Without this removal the final check would
    // find that file and say nothing about the second round.
    QDir(runTask(env.paths().updatePackagesDirPath())).removeRecursively();
    runTask(state().downloadAndInstallTask(&page, "Windows", address));
    // Only the beginning is compared, because the transfer's own error text follows it.
    EXPECT_EQ(notice().rfind("下载失败：", 0), 0u) << notice();
    EXPECT_TRUE(savedFiles().isEmpty());
}

TEST_F(UpdateDownloadTest, ThePackageIsSavedInTheRunsFolderNotTheInstalledOne)
{
    QTemporaryDir root;
    AppPath runs(std::make_shared<TempAppPathPlatform>(root.path()));
    // This replaces the controller set by the fixture, so two separate update folders exist:
    // savedFiles() still looks into the fixture's one, which must stay empty.
    useController(runs);
    runTask(state().downloadAndInstallTask(&page, "Windows", files.url("/files/setup.exe")));
    EXPECT_EQ(QDir(runTask(runs.updatePackagesDirPath())).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(savedFiles().isEmpty()) << "the installed file locations are not the run's";
}

TEST_F(UpdateDownloadTest, OnlyHttpAndHttpsAddressesAreDownloaded)
{
    for (const QString address : {"ftp://dl.example/setup.exe", "file:///etc/passwd", "not a url", ""}) {
        int changes = 0;
        const auto c = QObject::connect(&state(), &UpdateDownloadViewModel::changed, &page, [&] { ++changes; });
        runTask(state().downloadAndInstallTask(&page, "Windows", address));
        // The lambda refers to this round's counter, so the connection must end before the counter
        // goes out of scope. Zero changes means the address was turned down before any state was
        // touched.
        QObject::disconnect(c);
        EXPECT_EQ(changes, 0) << address.toStdString();
    }
    EXPECT_TRUE(savedFiles().isEmpty());
}

} // namespace
