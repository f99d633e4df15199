// Start of the main window and its idle memory, each beside a bare Qt Quick window that shows
// one rectangle, in the same run (run it under xvfb-run so both draw real frames):
//   1. time from the start of the process to the first frame of the visible main window (the
//      application runs its whole start-up: settings, database, core, attach), median of N runs,
//      for a first start (each program in a fresh home: no shader caches yet, so the software
//      renderer compiles every shader) and for a later start (each again in its own home, as
//      every start after the first is);
//   2. resident memory (VmRSS) 60 s after the first frame of a later start (the third in its
//      home, each before it run until its screens settled), the application on its home page (a
//      signed-in private home) and the bare window idle.
// Both programs always run in private homes of their own: the graphics driver and Qt keep their
// compiled shaders under the home's cache folder, so a baseline run in the user's own home would
// start with the caches a fresh home lacks.
// Usage: window_startup_bench [--runs N] [--idle SECONDS]; `--runs 0` measures the idle memory alone.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "common/app_path.h"
#include "common/preference_file_store.h"
#include "common/preferences.h"
#include "common/secure_store.h"
#include "runner/host_process.h"
#include "support/async_test.h"
#include "support/run_environment.h"
#include "support/temp_app_path.h"
#include "shell/qml/shell.h"

namespace {

// How long a warm-up start runs after its first frame: past the application's branding and the
// attach, with its home page drawn.
constexpr std::chrono::seconds kSettle{8};

// The benchmark lands in <build>/bench, the programs it starts in <build>/bin.
QString programDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
}

// On the display the benchmark runs on (not offscreen).
QProcessEnvironment privateHome(const QString &home)
{
    makeRuntimeFolder(home);
    return privateHomeEnvironment(home);
}

// Starts a program and returns the milliseconds until it printed its first-frame line (-1: never).
double startUntilFirstFrame(QProcess &process, const QString &program, const QStringList &arguments,
                            const QProcessEnvironment &env)
{
    process.setProcessEnvironment(env);
    process.setProgram(program);
    process.setArguments(arguments);
    QElapsedTimer timer;
    timer.start();
    process.start();
    QByteArray seen;
    while (timer.elapsed() < 120000) {
        if (!process.waitForReadyRead(200) && process.state() == QProcess::NotRunning)
            return -1;
        seen += process.readAllStandardOutput();
        if (seen.contains("window: first frame"))
            return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    return -1;
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
}

long residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// Stores a signed-in account in the home's preference store (as the sign-in page would), so the
// application opens on its home page. Runs in this process with the home's environment.
bool seedSignIn(const QString &home)
{
    const auto env = privateHome(home);
    for (const QString &key : env.keys())
        qputenv(key.toUtf8(), env.value(key).toUtf8());
    // The folders and the secrets' store the app will use in that home, as its own services
    // will make them.
    AppPath paths;
    FileSecureStore secrets(FileSecureStore::defaultFolder());
    ScopedSecureStore installed(secrets);
    Preferences prefs{paths};
    runTask(prefs.ensureReady());
    auto store = runTask(prefs.getInstance());
    return store && store->setString("token", "bench-token") && store->setString("authData", "Bearer bench")
           && store->setString("accountEmail", "bench@orvane.test");
}

// A program to start, and how to make a start of it end after its first frame.
struct Program
{
    QString path;
    QStringList arguments;
    QStringList exitArguments;
    QString exitVariable;
};

// The first-frame times of one program's first and later starts, one of each per run.
struct Starts
{
    std::vector<double> first, later;
};

// A start that ends after its first frame; the milliseconds to that frame (-1: never).
double startAndEnd(const Program &program, QProcessEnvironment env)
{
    if (!program.exitVariable.isEmpty())
        env.insert(program.exitVariable, QStringLiteral("1"));
    QProcess process;
    const double ms = startUntilFirstFrame(process, program.path, program.arguments + program.exitArguments, env);
    process.waitForFinished(30000);
    stop(process);
    return ms;
}

// A start that draws what the program shows once settled (the application its home page after the
// splash, not only its first frame), then ends: the shader variants the graphics driver compiles
// for those screens are in the home's caches afterwards, as after any earlier use of the program.
void startAndSettle(const Program &program, const QProcessEnvironment &env)
{
    QProcess process;
    if (startUntilFirstFrame(process, program.path, program.arguments, env) >= 0)
        std::this_thread::sleep_for(kSettle);
    stop(process);
}

// One first start in a fresh home, then one later start in the same home.
void startTwice(Starts &starts, const Program &program)
{
    QTemporaryDir home;
    const QProcessEnvironment env = privateHome(home.path());
    starts.first.push_back(startAndEnd(program, env));
    starts.later.push_back(startAndEnd(program, env));
}

// A later start in the given home, left running, as every start after a user's first two is: two
// starts before it fill the caches with what the settled screens draw. A start that ended at its
// first frame left out all the application drew after it; and the second start of a home still
// adds shader variants to the driver's cache (the first builds Qt's shaders from source, later ones
// from Qt's program binaries; the third start adds none), so a measured second start kept the
// compiler's pages and memory: about 3.5 MB more than any start after it.
double startWarm(QProcess &process, const Program &program, const QProcessEnvironment &env)
{
    startAndSettle(program, env);
    startAndSettle(program, env);
    return startUntilFirstFrame(process, program.path, program.arguments, env);
}

// The medians of the starts beside the bare window's, with their goals.
void reportStarts(const Starts &appStarts, const Starts &bareStarts)
{
    const double appFirst = median(appStarts.first), bareFirst = median(bareStarts.first);
    const double appLater = median(appStarts.later), bareLater = median(bareStarts.later);
    std::printf("first frame, first start: app %.1f ms, bare window %.1f ms, ratio %.2f (goal <= 2.5)\n", appFirst,
                bareFirst, appFirst / bareFirst);
    // A later start waits for the screens to attach before the controller's first attach, a delay
    // the start-up order fixes: the goal is on what remains of the app's time.
    const double attachWait = double(Shell::kAttachDelay.count());
    std::printf("first frame, later start: app %.1f ms, bare window %.1f ms, ratio %.2f; less the fixed %.0f ms "
                "attach wait: ratio %.2f (goal <= 1.5)\n",
                appLater, bareLater, appLater / bareLater, attachWait, (appLater - attachWait) / bareLater);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Seeding the signed-in home writes a preference store, as the app's own services would.
    ScopedRunEnvironment run;
    int runs = 5;
    int idleSeconds = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs")
            runs = std::max(0, std::atoi(argv[i + 1]));
        else if (option == "--idle")
            idleSeconds = std::max(0, std::atoi(argv[i + 1]));
    }
    const Program orvane{programDir() + QStringLiteral("/orvane"), {QStringLiteral("--no-system-proxy")}, {},
                         QStringLiteral("ORVANE_EXIT_AFTER_FIRST_FRAME")};
    const Program bare{QCoreApplication::applicationDirPath() + QStringLiteral("/orvane-bare-window"), {},
                       {QStringLiteral("--exit")}, {}};

    Starts appStarts, bareStarts;
    for (int run = 0; run < runs; ++run) {
        startTwice(appStarts, orvane);
        startTwice(bareStarts, bare);
        std::printf("run %d: first start app %.1f ms, bare window %.1f ms; later start app %.1f ms, bare window %.1f ms\n",
                    run + 1, appStarts.first.back(), bareStarts.first.back(), appStarts.later.back(),
                    bareStarts.later.back());
        std::fflush(stdout);
    }
    if (runs > 0)
        reportStarts(appStarts, bareStarts);

    QTemporaryDir idleHome, bareHome;
    if (!seedSignIn(idleHome.path())) {
        std::printf("idle memory: the signed-in home could not be prepared\n");
        return 1;
    }
    QProcess appProcess, bareProcess;
    const double a = startWarm(appProcess, orvane, privateHome(idleHome.path()));
    const double b = startWarm(bareProcess, bare, privateHome(bareHome.path()));
    if (a < 0 || b < 0) {
        std::printf("idle memory: a window never drew its first frame\n");
        stop(appProcess);
        stop(bareProcess);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const long appKiB = residentKiB(appProcess.processId());
    const long bareKiB = residentKiB(bareProcess.processId());
    stop(appProcess);
    stop(bareProcess);
    std::printf("idle memory after %d s: app %ld KiB, bare window %ld KiB, ratio %.2f (goal <= 1.4)\n", idleSeconds,
                appKiB, bareKiB, static_cast<double>(appKiB) / static_cast<double>(bareKiB));
    return 0;
}
