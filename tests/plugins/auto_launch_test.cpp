/*
 * Tests switching start at sign-in on and off, once through registry values and once through a
 * desktop entry file. Both classes share the same calls: isEnabled reads the stored state, enable
 * and disable change it and give false on failure, and updateStatus compares the wanted state with
 * the stored one and writes only if they differ. The registry tests run against FakeRegistry,
 * which counts writes and can be told to fail; the file tests use a temporary folder. The
 * operations are tasks, and runTask runs each one to its end before the result is checked.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/common_print.h"
#include "plugins/fake_registry.h"
#include "plugins/file_auto_launch.h"
#include "plugins/registry_auto_launch.h"
#include "support/async_test.h"
#include "support/log_capture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// The path contains a space, so the quotes in kQuoted matter: Windows may cut an unquoted command
// at the first space.
const std::string kExe = "C:\\Program Files\\Orvane\\orvane.exe";
const std::string kQuoted = "\"C:\\Program Files\\Orvane\\orvane.exe\"";

// Adds no terminating zero; expected string values are compared in this form.
Bytes textBytes(const std::string &text) { return Bytes(text.begin(), text.end()); }

// A hive as a signed-in user has it: the Run key always, the approval key unless told otherwise.
FakeRegistry hive(bool approvalKey = true)
{
    FakeRegistry registry;
    registry.addKey(RegistryAutoLaunch::kRunKey);
    if (approvalKey)
        registry.addKey(RegistryAutoLaunch::kApprovalKey);
    return registry;
}

} // namespace

TEST(RegistryAutoLaunch, CommandIsTheQuotedExecutableAndApprovalIsTwelveBytes)
{
    // RegistryAutoLaunch works on this very object, not on a copy, so the registry must outlive it
    // and its contents can be checked directly.
    FakeRegistry registry = hive();
    RegistryAutoLaunch launch(registry, kExe);
    EXPECT_EQ(launch.command(), kQuoted);
    EXPECT_EQ(RegistryAutoLaunch::approvedBytes(), (Bytes{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    runTask(launch.updateStatus(true));
    // value() gives a null pointer when the value is absent, hence the assertion before it is
    // dereferenced.
    const auto *run = registry.value(RegistryAutoLaunch::kRunKey, "OV");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->type, FakeRegistry::Type::string);
    EXPECT_EQ(run->bytes, textBytes(kQuoted));
    const auto *approval = registry.value(RegistryAutoLaunch::kApprovalKey, "OV");
    ASSERT_TRUE(approval);
    EXPECT_EQ(approval->type, FakeRegistry::Type::binary);
    EXPECT_EQ(approval->bytes, RegistryAutoLaunch::approvedBytes());
    EXPECT_TRUE(runTask(launch.isEnabled()));

    // Already on: a second update writes nothing.
    const int writes = registry.writes;
    runTask(launch.updateStatus(true));
    EXPECT_EQ(registry.writes, writes);

    // Switching off removes both values, the approval along with the command.
    runTask(launch.updateStatus(false));
    EXPECT_FALSE(registry.value(RegistryAutoLaunch::kRunKey, "OV"));
    EXPECT_FALSE(registry.value(RegistryAutoLaunch::kApprovalKey, "OV"));
    EXPECT_FALSE(runTask(launch.isEnabled()));
}

TEST(RegistryAutoLaunch, StateIsReadFromTheRunValueAndTheApprovalBit)
{
    // An absent approval and an empty one are separate cases, and approvalKey says whether the key
    // that would hold the value exists at all.
    struct Case
    {
        const char *name;
        std::optional<std::pair<FakeRegistry::Type, Bytes>> run;
        std::optional<Bytes> approval;
        bool approvalKey;
        bool enabled;
    };
    const auto str = [](const std::string &text) { return std::make_pair(FakeRegistry::Type::string, textBytes(text)); };
    // On requires a Run value of string type that equals the quoted command exactly, letter case
    // included. The approval can then only veto: missing or empty bytes leave it on, and otherwise
    // the first byte decides. In these rows an odd byte means off, so 0x02 is on while 0x03 and
    // 0x01 are off.
    const std::vector<Case> cases{
        {"nothing", std::nullopt, std::nullopt, true, false},
        {"run value, no approval", str(kQuoted), std::nullopt, true, true},
        {"run value, approval key missing", str(kQuoted), std::nullopt, false, true},
        {"approved", str(kQuoted), Bytes{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, true},
        {"empty approval", str(kQuoted), Bytes{}, true, true},
        {"switched off by the user", str(kQuoted), Bytes{0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, false},
        {"odd first byte", str(kQuoted), Bytes{0x01}, true, false},
        {"other folder", str("\"D:\\Old\\orvane.exe\""), std::nullopt, true, false},
        {"unquoted path of an older build", str(kExe), std::nullopt, true, false},
        {"letter case differs", str("\"c:\\program files\\orvane\\orvane.exe\""), std::nullopt, true, false},
        {"not a string", std::make_pair(FakeRegistry::Type::binary, textBytes(kQuoted)), std::nullopt, true, false},
    };
    for (const Case &c : cases) {
        FakeRegistry registry = hive(c.approvalKey);
        // The starting values go in before the write counter is sampled, so the comparison further
        // down sees only what updateStatus does.
        if (c.run)
            registry.put(RegistryAutoLaunch::kRunKey, "OV", c.run->first, c.run->second);
        if (c.approval)
            registry.put(RegistryAutoLaunch::kApprovalKey, "OV", FakeRegistry::Type::binary, *c.approval);
        RegistryAutoLaunch launch(registry, kExe);
        EXPECT_EQ(runTask(launch.isEnabled()), c.enabled) << c.name;

        // Wanting it on ends with the current command; a state that was off gets the approved
        // bytes, one that was on is left untouched.
        const int writes = registry.writes;
        runTask(launch.updateStatus(true));
        EXPECT_TRUE(runTask(launch.isEnabled())) << c.name;
        // Looked up as "ov" although it was stored as "OV": value names ignore letter case, as in
        // the Windows registry.
        EXPECT_EQ(registry.value(RegistryAutoLaunch::kRunKey, "ov")->bytes, textBytes(kQuoted)) << c.name;
        if (c.enabled) {
            EXPECT_EQ(registry.writes, writes) << c.name;
        } else if (c.approvalKey) {
            const auto *approval = registry.value(RegistryAutoLaunch::kApprovalKey, "OV");
            ASSERT_TRUE(approval) << c.name;
            EXPECT_EQ(approval->bytes, RegistryAutoLaunch::approvedBytes()) << c.name;
        }
        if (!c.approvalKey) {
            EXPECT_FALSE(registry.hasKey(RegistryAutoLaunch::kApprovalKey)) << c.name << ": the key is never created";
        }
    }
}

TEST(RegistryAutoLaunch, FailuresAreLoggedAndGiveFalse)
{
    LogCapture log;
    FakeRegistry registry = hive();
    RegistryAutoLaunch launch(registry, kExe);

    // Reads still work at this point. updateStatus therefore finds the state off, goes on to
    // enable and fails there, which is why its log line carries the enable text.
    registry.failWrites = true;
    EXPECT_FALSE(runTask(launch.enable()));
    EXPECT_FALSE(runTask(launch.disable()));
    runTask(launch.updateStatus(true)); // only logged
    registry.failWrites = false;
    registry.failReads = true;
    EXPECT_FALSE(runTask(launch.isEnabled()));
    registry.failReads = false;

    // One line per failed call, in call order: enable, disable, updateStatus, isEnabled. The count
    // is taken before the second registry is used, since failures there may log as well.
    ASSERT_EQ(log.lines.size(), 4u);
    // rfind with position 0 tests for a prefix, so the text after it is free to vary.
    EXPECT_EQ(log.lines[0].rfind("Unable to enable auto-launch: access denied", 0), 0u) << log.lines[0];
    EXPECT_EQ(log.lines[1].rfind("Unable to disable auto-launch: ", 0), 0u) << log.lines[1];
    EXPECT_EQ(log.lines[2].rfind("Unable to enable auto-launch: ", 0), 0u) << log.lines[2];
    EXPECT_EQ(log.lines[3].rfind("Unable to read auto-launch state: ", 0), 0u) << log.lines[3];

    // A hive without the Run key: the key is opened, never created.
    FakeRegistry bare;
    RegistryAutoLaunch orphan(bare, kExe);
    EXPECT_FALSE(runTask(orphan.isEnabled()));
    EXPECT_FALSE(runTask(orphan.enable()));
    EXPECT_FALSE(bare.hasKey(RegistryAutoLaunch::kRunKey));

    // The next update after a failure tries again.
    runTask(launch.updateStatus(true));
    EXPECT_TRUE(runTask(launch.isEnabled()));
}

TEST(FileAutoLaunch, ExecValueFollowsTheDesktopEntryQuoting)
{
    // Two layers of escaping apply. Inside the quotes a backslash, quote, dollar sign or backtick
    // gets a backslash in front; then each backslash is doubled for the file's string format. A
    // dollar sign thus ends with two backslashes before it, and a single backslash becomes two,
    // then four. A percent sign is doubled because it starts a field code, and a line break
    // becomes a backslash and an n. The C++ literals double the backslashes once more.
    const std::pair<const char *, const char *> cases[] = {
        {"/usr/bin/orvane", "\"/usr/bin/orvane\""},
        {"/opt/my apps/orvane", "\"/opt/my apps/orvane\""},
        {"/opt/a\\b", "\"/opt/a\\\\\\\\b\""},     // a backslash becomes four
        {"/opt/\"q\"", "\"/opt/\\\\\"q\\\\\"\""}, // quote: \" then the backslash doubled
        {"/opt/$HOME`x`", "\"/opt/\\\\$HOME\\\\`x\\\\`\""},
        {"/opt/100%/orvane", "\"/opt/100%%/orvane\""},
        {"/opt/line\nbreak", "\"/opt/line\\nbreak\""},
    };
    for (const auto &[path, exec] : cases)
        EXPECT_EQ(FileAutoLaunch::execValue(QString::fromUtf8(path)).toStdString(), exec) << path;
}

TEST(FileAutoLaunch, AnEntryForAnotherExecutableCountsAsOffAndIsRewritten)
{
    QTemporaryDir dir;
    const QString entry = dir.filePath("autostart/orvane.desktop");
    QDir().mkpath(dir.filePath("autostart"));
    // The text goes in unescaped, so a case can add further keys after a line break. The lambda
    // returns nothing, as ASSERT_TRUE requires.
    const auto writeEntry = [&](const QByteArray &exec) {
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Desktop Entry]\nType=Application\nExec=" + exec + "\n");
    };
    FileAutoLaunch launch(entry, QStringLiteral("/opt/orvane/orvane"));
    // The right command but switched off in the desktop's start-up settings counts as off too.
    for (const QByteArray &exec : {QByteArray("/opt/orvane/orvane"), QByteArray("\"/old/orvane\""),
                                   QByteArray("\"/opt/orvane/orvane\"\nX-GNOME-Autostart-enabled=false"),
                                   QByteArray("\"/opt/orvane/orvane\"\nHidden=true")}) {
        writeEntry(exec);
        EXPECT_FALSE(runTask(launch.isEnabled())) << exec.toStdString();
        // Has to repair the command and the switched-off flags alike, since isEnabled checks them
        // all. The first case differs from the right command only by its missing quotes.
        runTask(launch.updateStatus(true));
        EXPECT_TRUE(runTask(launch.isEnabled())) << exec.toStdString();
    }
    // The flag by itself does not mean off; with the value true the entry counts as on.
    writeEntry("\"/opt/orvane/orvane\"\nX-GNOME-Autostart-enabled=true");
    EXPECT_TRUE(runTask(launch.isEnabled()));

    // A folder where the entry should be: every operation fails softly with its log line.
    LogCapture log;
    // The entry path is the temporary folder itself, which can neither be opened for writing nor
    // removed as a file.
    FileAutoLaunch blocked(dir.path(), QStringLiteral("/opt/orvane/orvane"));
    EXPECT_FALSE(runTask(blocked.enable()));
    EXPECT_FALSE(runTask(blocked.disable()));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].rfind("Unable to enable auto-launch: ", 0), 0u);
    EXPECT_EQ(log.lines[1].rfind("Unable to disable auto-launch: ", 0), 0u);
}
