/*
 * Drives DialogPicker with scripted dialogs and real files in a temporary Downloads folder. A
 * dialog call logs the folder, name and filter it was given and takes the next queued answer, so a
 * test can check both what the picker returns and how it asked. PickerFixture ties the parts
 * together, and answers have to be queued before the call that uses them. QR codes come from a
 * decoder that returns fixed texts, so no real image is needed.
 */
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/app_error.h"
#include "l10n/app_localizations.h"
#include "plugins/dialog_picker.h"
#include "plugins/recording_picker.h"
#include "support/async_test.h"

namespace {

// Answers the dialogs from a queue (nothing = cancelled) and records how each was opened.
class ScriptedDialogs final : public FileDialogs
{
public:
    QCoro::Task<std::optional<QString>> openFile(QString startFolder, QString filter) override
    {
        // Logged before the answer is taken, so a cancelled dialog counts as opened too.
        opened.push_back("open " + startFolder + " | " + filter);
        co_return next();
    }
    QCoro::Task<std::optional<QString>> saveFile(QString startFolder, QString suggestedName, QString filter) override
    {
        opened.push_back("save " + startFolder + " | " + suggestedName + " | " + filter);
        co_return next();
    }

    std::deque<std::optional<QString>> answers;
    std::vector<QString> opened;

private:
    // Takes the oldest answer. An empty queue and a queued nullopt both mean cancelled, so a test
    // that queues too few answers sees a cancelled dialog instead of a crash.
    std::optional<QString> next()
    {
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class PathDecoder final : public QrCodeDecoder
{
public:
    explicit PathDecoder(std::vector<std::string> codes) : m_codes(std::move(codes)) {}
    std::vector<std::string> decode(const PickedFile &image) override
    {
        // Keeps the path so that a test can see which image was handed over and how often; the
        // codes returned do not depend on it.
        seen.push_back(image.path);
        return m_codes;
    }
    std::vector<std::string> seen;

private:
    std::vector<std::string> m_codes;
};

struct PickerFixture
{
    // Members are initialised in the order they are declared: downloads needs dir, and picker
    // needs downloads and dialogs, so that order must stay. The folder is copied into the lambda,
    // which then does not depend on the member.
    PickerFixture()
        : downloads(dir.filePath("Downloads")),
          picker(dialogs, [folder = downloads]() -> QCoro::Task<QString> { co_return folder; })
    {
        QDir().mkpath(downloads);
    }

    // Returns the full path, ready to be queued as a dialog answer. The file is closed when the
    // function ends, so its bytes are on disk before the picker reads it.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(downloads).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    QString downloads;
    ScriptedDialogs dialogs;
    DialogPicker picker;
};

// Gives a marker instead of empty bytes when the file cannot be opened, so a missing file is not
// mistaken for an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

} // namespace

TEST(DialogPicker, PicksAFileFromTheDownloadsFolderWithOrWithoutItsContent)
{
    PickerFixture f;
    // The text is 12 bytes long including the line break, which is the size expected below.
    const QString path = f.write("sub.yaml", "proxies: []\n");
    f.dialogs.answers = {path, path, std::nullopt};

    const auto withData = runTask(f.picker.pickerFile());
    ASSERT_TRUE(withData.has_value());
    EXPECT_EQ(withData->name, "sub.yaml");
    EXPECT_EQ(withData->path, path.toStdString());
    EXPECT_EQ(withData->size, 12);
    EXPECT_EQ(withData->bytes, QByteArray("proxies: []\n"));

    // Without content the size must still be 12, so it cannot be taken from the length of the
    // empty bytes.
    const auto withoutData = runTask(f.picker.pickerFile(false));
    ASSERT_TRUE(withoutData.has_value());
    EXPECT_EQ(withoutData->size, 12);
    EXPECT_TRUE(withoutData->bytes.isEmpty());

    EXPECT_EQ(runTask(f.picker.pickerFile()), std::nullopt) << "cancelled";
    // The three calls, with content, without it and cancelled, must open the dialog in the same
    // way.
    EXPECT_EQ(f.dialogs.opened, std::vector<QString>(3, "open " + f.downloads + " | All Files (*.*)"));
}

TEST(DialogPicker, SaveRefusesForbiddenNamesBeforeAnyDialogAndReplacesTheChosenFile)
{
    for (const std::string name : {"a<b.yaml", "a>b", "c:d", "say\"hi\"", "dir/x.yaml", "dir\\x.yaml", "a|b", "why?",
                                   "star*.yaml"}) {
        PickerFixture f;
        EXPECT_THROW(runTask(f.picker.saveFile(name, "x")), AppError) << name;
        // The empty log shows that the name is refused before the user is asked anything.
        EXPECT_TRUE(f.dialogs.opened.empty()) << name;
    }

    PickerFixture f;
    // The chosen file exists (the dialog asked before replacing it) and holds more than the new
    // content; afterwards it holds exactly the new content. A missing folder is created.
    const QString existing = f.write("export.yaml", "an older and much longer document\n");
    const QString nested = QDir(f.downloads).filePath("new/folder/export.yaml");
    // Three saves follow: over an existing file, into folders that do not exist yet, and
    // cancelled. The returned path is the one chosen in the dialog, not one built from the
    // suggested name.
    f.dialogs.answers = {existing, nested, std::nullopt};
    EXPECT_EQ(runTask(f.picker.saveFile("export.yaml", "short\n")), existing.toStdString());
    EXPECT_EQ(readAll(existing), QByteArray("short\n"));
    EXPECT_EQ(runTask(f.picker.saveFile("export.yaml", "nested\n")), nested.toStdString());
    EXPECT_EQ(readAll(nested), QByteArray("nested\n"));
    // Spaces and parentheses are allowed in a name, so this one gets as far as the dialog.
    EXPECT_EQ(runTask(f.picker.saveFile("export (2).yaml", "never\n")), std::nullopt) << "cancelled";
    EXPECT_EQ(f.dialogs.opened.back(), "save " + f.downloads + " | export (2).yaml | All Files (*.*)");
}

TEST(DialogPicker, QrImageIsPickedByTypeAndItsFirstCodeMustBeAnAddress)
{
    const std::string invalid = appLocalizations().pleaseUploadValidQrcode();
    struct Case
    {
        const char *name;
        bool picked;
        // An empty list is a decoder that finds nothing, which is a different error from having no
        // decoder.
        std::optional<std::vector<std::string>> codes; // none: no decoder
        std::optional<std::string> result;
        std::string error; // empty: no failure
    };
    const std::string noScanner = "No implementation found for method analyzeImage on channel qr_code_scanner";
    // The first code alone decides, even when a later one is an address. The scheme is matched
    // with its case, so HTTPS in capitals is refused, while ftp is accepted beside https.
    const std::vector<Case> cases{
        {"cancelled", false, std::vector<std::string>{"https://a.example/s"}, std::nullopt, ""},
        {"no scanner", true, std::nullopt, std::nullopt, noScanner},
        {"no code", true, std::vector<std::string>{}, std::nullopt, invalid},
        {"code without text", true, std::vector<std::string>{""}, std::nullopt, invalid},
        {"share code", true, std::vector<std::string>{"OV-SHARE-1234"}, std::nullopt, invalid},
        {"capital scheme", true, std::vector<std::string>{"HTTPS://a.example/s"}, std::nullopt, invalid},
        {"address second", true, std::vector<std::string>{"text", "https://a.example/s"}, std::nullopt, invalid},
        {"ftp address", true, std::vector<std::string>{"ftp://a.example/s"}, "ftp://a.example/s", ""},
        {"https address", true, std::vector<std::string>{"https://a.example/s?t=1", "x"}, "https://a.example/s?t=1", ""},
    };
    for (const auto &c : cases) {
        PickerFixture f;
        const QString image = f.write("code.png", "not really a png");
        if (c.picked)
            f.dialogs.answers.push_back(image);
        // Kept outside the picker as well, so that the paths it has seen can be read after the
        // call. With no codes in the row it stays null and setDecoder is not called.
        std::shared_ptr<PathDecoder> decoder;
        if (c.codes) {
            decoder = std::make_shared<PathDecoder>(*c.codes);
            f.picker.setDecoder(decoder);
        }
        if (c.error.empty()) {
            EXPECT_EQ(runTask(f.picker.pickerConfigQRCode()), c.result) << c.name;
        } else {
            try {
                runTask(f.picker.pickerConfigQRCode());
                ADD_FAILURE() << c.name << ": no failure";
            } catch (const AppError &error) {
                EXPECT_EQ(error.what(), c.error) << c.name;
            }
        }
        // One dialog is expected in the "no scanner" row too, so the image is asked for before the
        // absence of a decoder is reported.
        ASSERT_EQ(f.dialogs.opened.size(), 1u) << c.name;
        // The image dialog opens where the system chooses.
        EXPECT_EQ(f.dialogs.opened.front(), QString("open  | ") + DialogPicker::kImageFilter) << c.name;
        if (decoder && c.picked) {
            // Holds for the failing rows as well: the picked image is decoded exactly once before
            // its codes are judged.
            EXPECT_EQ(decoder->seen, std::vector<std::string>{image.toStdString()}) << c.name;
        }
    }
}
