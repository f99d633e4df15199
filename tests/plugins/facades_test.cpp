/*
 * Exercises three desktop facades without a desktop session: an autostart entry kept as a file, a
 * picker that takes an address from a QR image, and an authorisation call that turns the answer of
 * a helper check into a code. Their methods are coroutines, so runTask drives a task to its end
 * and hands back its value or throws its error. The two table tests build a new object for each
 * row, so no row sees state left by another.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/app_error.h"
#include "l10n/app_localizations.h"
#include "plugins/file_auto_launch.h"
#include "plugins/local_system.h"
#include "plugins/recording_picker.h"
#include "support/async_test.h"

TEST(FileAutoLaunch, WritesAndRemovesTheEntryOnlyOnChange)
{
    QTemporaryDir dir;
    const QString entry = dir.filePath("config/autostart/orvane.desktop");
    // The path holds a space, a dollar sign and a double quote, which need care in an Exec value.
    // In the entry the dollar sign first becomes \$ by quoting and then \\$ by doubling, and the
    // quote goes the same way.
    FileAutoLaunch launch(entry, QStringLiteral("/opt/my apps/$orvane\"x"));

    EXPECT_FALSE(runTask(launch.isEnabled()));
    runTask(launch.updateStatus(false)); // already off: nothing to remove, no failure
    runTask(launch.updateStatus(true));
    ASSERT_TRUE(runTask(launch.isEnabled()));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Closed so that the same QFile can be opened again below; open() fails on a file that is
    // already open.
    file.close();
    // The path cannot be split or expanded by the session's launcher: quoting escapes first, then
    // the string-value rule doubles each backslash.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/my apps/\\\\$orvane\\\\\"x\"\n"))) << text.toStdString();

    // Already on: the entry is left as it is (a user edit survives).
    ASSERT_TRUE(file.open(QIODevice::Append));
    // The marker sits at the very end, so rewriting the entry would drop it and fail the endsWith
    // check.
    file.write("# kept\n");
    file.close();
    runTask(launch.updateStatus(true));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith("# kept\n"));
    file.close();

    runTask(launch.updateStatus(false));
    EXPECT_FALSE(runTask(launch.isEnabled()));
}

TEST(Picker, QrCodeMustHoldAnAddressFirst)
{
    const std::string invalid = appLocalizations().pleaseUploadValidQrcode();
    struct Case
    {
        const char *name;
        bool picked;
        std::vector<std::string> codes;
        std::optional<std::string> result; // nothing: expect no value
        // When set, result is not looked at and an AppError with the localised text is expected.
        bool fails;
    };
    const std::vector<Case> cases{
        {"cancelled", false, {"https://a.example/sub"}, std::nullopt, false},
        {"no code", true, {}, std::nullopt, true},
        {"text code", true, {"hello"}, std::nullopt, true},
        {"address second only", true, {"hello", "https://a.example/sub"}, std::nullopt, true},
        {"address", true, {"https://a.example/sub?token=1", "x"}, "https://a.example/sub?token=1", false},
    };
    for (const auto &c : cases) {
        RecordingPicker picker;
        // The cancelled row also has a valid address in its decoder, so its empty result shows
        // that the missing pick decides, not the codes.
        picker.setDecoder(std::make_shared<FixedQrCodeDecoder>(c.codes));
        if (c.picked)
            picker.picks.push_back(PickedFile{"code.png", QByteArray("png")});
        if (c.fails) {
            try {
                runTask(picker.pickerConfigQRCode());
                ADD_FAILURE() << c.name << ": no failure";
            } catch (const AppError &error) {
                EXPECT_EQ(error.what(), invalid) << c.name;
            }
        } else {
            EXPECT_EQ(runTask(picker.pickerConfigQRCode()), c.result) << c.name;
        }
    }
}

TEST(LocalSystem, AuthorisationFollowsTheHelperCheck)
{
    struct Case
    {
        const char *name;
        // An empty function means there is no helper. It must be answered with an error code,
        // since calling an empty std::function would throw.
        std::function<QCoro::Task<bool>()> check;
        AuthorizeCode code;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases{
        {"no helper", {}, AuthorizeCode::error, std::string(kRegisterServiceFailed)},
        {"helper vouches", []() -> QCoro::Task<bool> { co_return true; }, AuthorizeCode::none, std::nullopt},
        {"helper refuses", []() -> QCoro::Task<bool> { co_return false; }, AuthorizeCode::error, std::string(kRegisterServiceFailed)},
        {"helper check fails",
         []() -> QCoro::Task<bool> {
             // The co_return after the throw makes the lambda a coroutine. Without it the
             // exception would leave at the call itself instead of being kept in the task until it
             // is awaited.
             throw AppError("down");
             co_return true;
         },
         AuthorizeCode::error, std::string(kRegisterServiceFailed)},
    };
    for (const auto &c : cases) {
        LocalSystem system(c.check);
        EXPECT_EQ(runTask(system.authorizeCore()), c.code) << c.name;
        // Read after authorizeCore has finished, as that call sets it; success must leave it
        // empty.
        EXPECT_EQ(system.lastAuthorizeError(), c.message) << c.name;
    }
}
