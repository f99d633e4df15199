/*
 * Tests how a Windows helper service is judged, registered through an elevated PowerShell script
 * and watched until it answers. WindowsFacade asks a ServiceControl for the configured path, the
 * state and a ping, and LocalSystem turns the verdict into an admin flag or an authorisation code.
 * FakeServiceControl supplies the answers, and its script changes them after a delay on the
 * scheduler, so under a virtual clock the whole wait runs at once. The last test uses
 * LocalServiceControl, which derives the same answers from the program listening on a loopback
 * port.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>

#include "common/app_error.h"
#include "common/common_print.h"
#include "common/scheduler.h"
#include "plugins/local_service_control.h"
#include "plugins/local_system.h"
#include "plugins/windows_facade.h"
#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/task_outcome.h"

using namespace std::chrono_literals;

namespace {

// The service manager of a machine, as the service-control program and the helper report it.
// An elevated start runs the registration script's effect when the script is set to work.
class FakeServiceControl final : public ServiceControl
{
public:
    // Answers "qc" with the configured path and other verbs with the state. The verb is recorded
    // before cannotStart throws, so a failed attempt is recorded too. The throw happens inside a
    // coroutine and reaches the caller when the task is awaited.
    QCoro::Task<Result> serviceQuery(const std::vector<std::string> &arguments) override
    {
        queries.push_back(arguments[0]);
        if (cannotStart)
            throw AppError("sc: cannot start");
        // A service that is not registered shows by exit code 1060 and has no path line. The
        // quotes enclose configuredPath as a whole, including arguments a test has appended.
        if (arguments[0] == "qc")
            co_return registered ? Result{0, "BINARY_PATH_NAME   : \"" + configuredPath + "\"\n"}
                                 : Result{1060, "[SC] OpenService FAILED 1060:\n"};
        // The state is given without looking at registered, so a test can pair a missing
        // registration with a running state and see which of the two wins.
        co_return Result{queryExit, std::string("STATE              : ") + stateText + "\n"};
    }
    // The result tells whether the prompt was accepted, not whether the script worked; that shows
    // later in the state. The start is recorded before a refusal, so a declined prompt still
    // counts as one.
    bool runElevated(const std::string &program, const std::string &parameters) override
    {
        elevations.push_back(program + " " + parameters);
        if (!acceptPrompt)
            return false;
        // The elevated script runs on its own and takes a moment.
        if (scriptWorks)
            scheduler().singleShot(300ms, [this] {
                // The three fields change in one step, so a poll sees either the old service or
                // the finished one. The callback holds this, so the tests let the clock run until
                // idle before the fake goes away.
                registered = true;
                configuredPath = helperAfterScript;
                stateText = "4  RUNNING";
            });
        return true;
    }
    QCoro::Task<bool> pingHelper() override
    {
        ++pings;
        co_return pingAnswer;
    }
    std::string powerShellPath() const override { return "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"; }

    bool registered = false;
    std::string configuredPath;
    // Exit code of the state query alone; "qc" chooses its own from registered.
    int queryExit = 0;
    std::string stateText = "1  STOPPED";
    bool pingAnswer = true;
    bool acceptPrompt = true;
    bool scriptWorks = true;
    bool cannotStart = false;
    // Path that a working script registers. Installation sets it to its own helper, so the path
    // check succeeds afterwards; left empty, it would not match.
    std::string helperAfterScript;
    std::vector<std::string> queries;
    std::vector<std::string> elevations;
    int pings = 0;
};

// A helper and a core beside each other, as an installation has them.
struct Installation
{
    // Creates both programs as empty files. Their presence is what the authorisation tests need,
    // and the "core missing" row deletes one of them again.
    Installation()
    {
        helper = dir.filePath("VantorHelperService.exe").toStdString();
        core = dir.filePath("VantorCore.exe").toStdString();
        for (const auto &path : {helper, core}) {
            QFile file(QString::fromStdString(path));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        control.helperAfterScript = helper;
    }
    // Owns the folder on disk, so helper and core name existing files only while this object
    // lives.
    QTemporaryDir dir;
    std::string helper;
    std::string core;
    FakeServiceControl control;
};

} // namespace

// The expected ladder: no registration or a failed state query gives none; a wrong path, a state
// other than the exact RUNNING, or an unanswered ping gives presence; passing every check gives
// running.
TEST(HelperService, StatusDecision)
{
    const std::string helper = "C:\\Program Files\\Orvane\\VantorHelperService.exe";
    struct Case
    {
        const char *name;
        bool registered;
        std::string configured;
        int queryExit;
        const char *state;
        bool ping;
        WindowsHelperServiceStatus status;
    };
    using S = WindowsHelperServiceStatus;
    // Apart from the unregistered row, which has no path either, a row that misses running spoils
    // one condition and leaves the others good, so a wrong status points to one check. The path is
    // compared without regard to letter case and without its arguments, while the state text is
    // matched with its case.
    const std::vector<Case> cases{
        {"not registered", false, "", 0, "4  RUNNING", true, S::none},
        {"running, answering", true, helper, 0, "4  RUNNING", true, S::running},
        {"path differs only in case", true, "c:\\program files\\orvane\\vantorhelperservice.exe", 0, "4  RUNNING", true, S::running},
        {"path with arguments", true, helper + " --port 47890", 0, "4  RUNNING", true, S::running},
        {"another folder", true, "D:\\Old\\VantorHelperService.exe", 0, "4  RUNNING", true, S::presence},
        {"state query fails", true, helper, 5, "4  RUNNING", true, S::none},
        {"stopped", true, helper, 0, "1  STOPPED", true, S::presence},
        {"state in other case", true, helper, 0, "4  running", true, S::presence},
        {"another core build", true, helper, 0, "4  RUNNING", false, S::presence},
    };
    for (const Case &c : cases) {
        LogCapture log;
        FakeServiceControl control;
        control.registered = c.registered;
        control.configuredPath = c.configured;
        control.queryExit = c.queryExit;
        control.stateText = c.state;
        control.pingAnswer = c.ping;
        WindowsFacade windows(control, helper, "C:\\Program Files\\Orvane\\VantorCore.exe");
        EXPECT_EQ(runTask(windows.checkService()), c.status) << c.name;
        // Comparing with a bool demands the log line in the stale-path row and its absence in the
        // others. The name is wrapped in std::string so that text is compared, not pointers.
        EXPECT_EQ(log.hasLineStartingWith("Windows helper service path is stale; expected " + helper), std::string(c.name) == "another folder")
            << c.name;

        // Asks again through LocalSystem on the same fake state. A registered service that is not
        // usable, presence, must not count as admin.
        LocalSystem system(windows);
        EXPECT_EQ(runTask(system.checkIsAdmin()), c.status == S::running) << c.name;
    }
}

TEST(HelperService, RegistrationScriptAndItsEncoding)
{
    // The apostrophe in the folder name has to come out doubled, which is how PowerShell escapes
    // it inside a single-quoted literal. A lone one would end the path early and let the rest be
    // read as code.
    const std::string script = WindowsFacade::registrationScript("VantorHelperService", "C:\\O'Neil\\VantorHelperService.exe");
    // The order in the script matters: an existing service is stopped and its leftover processes
    // ended before the new path is configured, and the start comes last. The failed exit code of
    // sc.exe does not raise a PowerShell error by itself, so the script tests $LASTEXITCODE and
    // throws. The inner double quotes keep a path with spaces in one piece.
    const std::string expected =
        "$ErrorActionPreference = 'Stop'\n"
        "$serviceName = 'VantorHelperService'\n"
        "$helperPath = 'C:\\O''Neil\\VantorHelperService.exe'\n"
        "$service = Get-Service -Name $serviceName -ErrorAction SilentlyContinue\n"
        "if ($null -eq $service) {\n"
        "  New-Service -Name $serviceName -BinaryPathName ('\"' + $helperPath + '\"') -StartupType Automatic | Out-Null\n"
        "} else {\n"
        "  if ($service.Status -ne [System.ServiceProcess.ServiceControllerStatus]::Stopped) {\n"
        "    Stop-Service -Name $serviceName -Force -ErrorAction Stop\n"
        "    $service.WaitForStatus([System.ServiceProcess.ServiceControllerStatus]::Stopped, [TimeSpan]::FromSeconds(10))\n"
        "  }\n"
        "  Get-Process -Name $serviceName -ErrorAction SilentlyContinue | Stop-Process -Force -ErrorAction SilentlyContinue\n"
        "  $quotedPath = '\"' + $helperPath + '\"'\n"
        "  & (Join-Path $env:SystemRoot 'System32\\sc.exe') config $serviceName binPath= $quotedPath start= auto | Out-Null\n"
        "  if ($LASTEXITCODE -ne 0) { throw 'Unable to configure helper service' }\n"
        "}\n"
        "Start-Service -Name $serviceName\n";
    EXPECT_EQ(script, expected);

    // The first line, UTF-16LE in Base64, as PowerShell's -EncodedCommand reads it.
    EXPECT_EQ(WindowsFacade::encodePowerShellCommand("$ErrorActionPreference = 'Stop'\n"),
              "JABFAHIAcgBvAHIAQQBjAHQAaQBvAG4AUAByAGUAZgBlAHIAZQBuAGMAZQAgAD0AIAAnAFMAdABvAHAAJwAKAA==");
    // Covers the three padding lengths. One letter is two bytes in UTF-16 and ends in one "=", two
    // letters are four bytes and end in two, three letters are six bytes and need none.
    const std::pair<const char *, const char *> small[] = {{"", ""}, {"a", "YQA="}, {"ab", "YQBiAA=="}, {"abc", "YQBiAGMA"}};
    for (const auto &[text, base64] : small)
        EXPECT_EQ(WindowsFacade::encodePowerShellCommand(text), base64) << text;

    // Non-ASCII folders survive as UTF-16 code units, a character beyond the BMP as its pair.
    for (const std::string &text : {script, std::string("C:\\Benutzer\\Jürgen\\程序\\😀'x")}) {
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(WindowsFacade::encodePowerShellCommand(text)));
        // A code unit takes two bytes. An odd length would mean a cut unit, so the test stops here
        // before the bytes are read as char16_t.
        ASSERT_EQ(bytes.size() % 2, 0);
        // The length is counted in code units, hence half the bytes. Without a byte order mark
        // fromUtf16 assumes the byte order of the host, which fits UTF-16LE on a little-endian
        // machine.
        const QString decoded = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
        EXPECT_EQ(decoded.toStdString(), text);
    }
    EXPECT_EQ(WindowsFacade::powerShellLiteral("it's 'x'"), "it''s ''x''");
}

// The code tells how the service became usable: none when it already was and no prompt was needed,
// success when this call registered it. A declined prompt, a service that does not come up and
// missing program files end in error.
TEST(HelperService, AuthorisationRegistersOnceAndWatchesTheServiceComeUp)
{
    // Replaces real time for the whole test, so the 300 ms of the script and the waits between
    // checks pass without delay.
    ScopedVirtualScheduler clock;
    struct Case
    {
        const char *name;
        // Runs before the facade is built and may change the fake as well as the files on disk.
        std::function<void(Installation &)> setUp;
        AuthorizeCode code;
        // Number of elevated starts expected. It is zero both when nothing has to be done and when
        // a program file is missing, as the user must not be asked in vain.
        std::size_t prompts;
    };
    const std::vector<Case> cases{
        {"already usable",
         [](Installation &i) {
             i.control.registered = true;
             i.control.configuredPath = i.helper;
             i.control.stateText = "4  RUNNING";
         },
         AuthorizeCode::none, 0},
        {"not registered", [](Installation &) {}, AuthorizeCode::success, 1},
        {"registered from another folder",
         [](Installation &i) {
             i.control.registered = true;
             i.control.configuredPath = "D:\\Old\\VantorHelperService.exe";
             i.control.stateText = "4  RUNNING";
         },
         AuthorizeCode::success, 1},
        {"prompt declined", [](Installation &i) { i.control.acceptPrompt = false; }, AuthorizeCode::error, 1},
        {"answers for another core build", [](Installation &i) { i.control.pingAnswer = false; }, AuthorizeCode::error, 1},
        {"script fails", [](Installation &i) { i.control.scriptWorks = false; }, AuthorizeCode::error, 1},
        {"core missing", [](Installation &i) { QFile::remove(QString::fromStdString(i.core)); }, AuthorizeCode::error, 0},
    };
    for (const Case &c : cases) {
        Installation install;
        c.setUp(install);
        LogCapture log;
        WindowsFacade windows(install.control, install.helper, install.core);
        LocalSystem system(windows);
        // start only sets the call going; it then waits on the virtual clock. runUntilIdle fires
        // timers, including those set by earlier ones, until none is left, and the done check
        // catches a call that waits for something else.
        auto outcome = start(system.authorizeCore());
        clock->runUntilIdle();
        ASSERT_TRUE(outcome->done) << c.name;
        // A registration that fails is reported as a code, so even the error rows must end without
        // an exception.
        ASSERT_FALSE(outcome->error) << c.name << ": " << outcome->errorText();
        EXPECT_EQ(*outcome->value, c.code) << c.name;
        // The message is tied to the code: present with error and empty with none and success.
        EXPECT_EQ(system.lastAuthorizeError(),
                  c.code == AuthorizeCode::error ? std::optional<std::string>(kRegisterServiceFailed) : std::nullopt)
            << c.name;
        ASSERT_EQ(install.control.elevations.size(), c.prompts) << c.name;
        if (c.prompts) {
            // The shell by absolute path, the script encoded whole.
            const std::string prefix = install.control.powerShellPath() +
                                       " -NoProfile -NonInteractive -ExecutionPolicy Bypass -EncodedCommand ";
            EXPECT_EQ(install.control.elevations[0],
                      prefix + WindowsFacade::encodePowerShellCommand(
                                   WindowsFacade::registrationScript("VantorHelperService", install.helper)))
                << c.name;
        }
        // The script takes 300 ms and the settle half a second, so each poll already finds the
        // registered service running and gets as far as the ping. The pings therefore equal the
        // number of polls.
        if (std::string(c.name) == "answers for another core build") {
            EXPECT_EQ(install.control.pings, WindowsFacade::kServiceChecks) << "every check asks the helper";
        }
        // The line names both paths although just the core was removed, and the zero prompts of
        // this row show that the files are looked at before elevation.
        if (std::string(c.name) == "core missing") {
            EXPECT_TRUE(log.hasLineStartingWith("Windows TUN components are missing: helper=" + install.helper + ", core=" + install.core));
        }
    }
}

// The registration under way belongs to the facade: two LocalSystem objects and one direct call on
// it end up with a single prompt and share its outcome.
TEST(HelperService, ConcurrentAuthorisationsShareOnePromptAndErrorsReachTheCaller)
{
    ScopedVirtualScheduler clock;
    Installation install;
    install.control.stateText = "1  STOPPED";
    WindowsFacade windows(install.control, install.helper, install.core);
    LocalSystem first(windows);
    LocalSystem second(windows);
    // The three calls are made before the clock moves, so the second and third arrive while the
    // first is still waiting.
    auto a = start(first.authorizeCore());
    auto b = start(second.authorizeCore());
    auto c = start(windows.registerService());
    EXPECT_EQ(install.control.elevations.size(), 1u);
    // Still inside the half-second settle: nothing has finished.
    clock->advance(499ms);
    // The script finished at 300 ms and the service is already running by now, so the pending
    // calls show that the settle time is waited out in full.
    EXPECT_FALSE(a->done || b->done || c->done);
    clock->runUntilIdle();
    ASSERT_TRUE(a->done && b->done && c->done);
    EXPECT_EQ(*a->value, AuthorizeCode::success);
    EXPECT_EQ(*b->value, AuthorizeCode::success);
    EXPECT_TRUE(*c->value);
    EXPECT_EQ(install.control.elevations.size(), 1u);

    // Once it has ended, the next registration is a new one.
    install.control.registered = false;
    install.control.stateText = "1  STOPPED";
    auto again = start(windows.registerService());
    clock->runUntilIdle();
    ASSERT_TRUE(again->done);
    EXPECT_EQ(install.control.elevations.size(), 2u);

    // The service-control program cannot be started: the error reaches every caller.
    install.control.cannotStart = true;
    // The service runs again at this point, so the failure comes from the query alone. It has to
    // arrive as an exception and not as AuthorizeCode::error, which is kept for a registration
    // that did not work.
    auto failing = start(first.authorizeCore());
    auto sharing = start(windows.registerService());
    clock->runUntilIdle();
    ASSERT_TRUE(failing->done && sharing->done);
    EXPECT_NE(failing->errorText().find("sc: cannot start"), std::string::npos) << failing->errorText();
    EXPECT_TRUE(sharing->error);
}

TEST(LocalServiceControl, ServiceStateFollowsTheHelperOnItsLoopbackPort)
{
    QTcpServer server;
    // Port 0 lets the system choose a free port, so the test does not clash with a program already
    // listening.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const int port = server.serverPort();
    // This test program holds the port, so it plays the registered helper.
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    bool pingAnswer = true;
    // Captured by reference, so changing pingAnswer later also affects controls that are already
    // built; the variable has to outlive them.
    const auto ping = [&pingAnswer]() -> QCoro::Task<bool> { co_return pingAnswer; };

    LocalServiceControl control(port, self, ping);
    WindowsFacade windows(control, self, self);
    EXPECT_EQ(runTask(windows.checkService()), WindowsHelperServiceStatus::running);
    pingAnswer = false;
    EXPECT_EQ(runTask(windows.checkService()), WindowsHelperServiceStatus::presence);

    // Someone else's program on the port: a service of another installation.
    LocalServiceControl otherInstall(port, "/opt/elsewhere/VantorHelperService", ping);
    WindowsFacade stale(otherInstall, "/opt/elsewhere/VantorHelperService", self);
    // The expected path and the configured path agree here. What differs is the program that holds
    // the port, so the verdict must come from the listener and not from comparing the two
    // settings.
    EXPECT_EQ(runTask(stale.checkService()), WindowsHelperServiceStatus::presence);

    // With the listener gone, the same facade has to change its answer from presence to none, so
    // the state is asked for afresh and not remembered.
    server.close();
    EXPECT_EQ(runTask(windows.checkService()), WindowsHelperServiceStatus::none);

    // Without the elevation program there is no prompt to show.
    LogCapture log;
    LocalServiceControl noElevation(port, self, ping, "/nonexistent/pkexec");
    // A missing elevation program gives false, the same answer as a declined prompt; the log line
    // tells the two apart.
    EXPECT_FALSE(noElevation.runElevated(noElevation.powerShellPath(), "-NoProfile"));
    EXPECT_TRUE(log.hasLineStartingWith("Elevation unsupported"));
    EXPECT_EQ(noElevation.powerShellPath().front(), '/');
}
