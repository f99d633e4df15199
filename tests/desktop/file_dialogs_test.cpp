/*
 * Operates the file dialogs as a user would, from outside the code that shows them. The task for a
 * choice ends only when its dialog closes, so a test starts it without waiting, finds the dialog
 * among the top-level windows, acts on it and only then runs the task for the result.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "plugins/qt_file_dialogs.h"
#include "support/async_test.h"

namespace {

// Polls while events are processed, for at most 20 seconds, because the dialog may appear only
// after the call that asked for it. Gives null on timeout, so callers assert the result.
QFileDialog *openDialog()
{
    QFileDialog *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        },
        20000);
    return found;
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

TEST(QtFileDialogs, OpenStartsInTheGivenFolderAndGivesTheChosenFileOrNothing)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir.filePath("sub.yaml"), "x");
    QtFileDialogs dialogs;

    auto choosing = dialogs.openFile(dir.path(), QStringLiteral("All Files (*.*)"));
    QFileDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    // Canonical paths, since the temporary folder may be reached through a symbolic link.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("All Files (*.*)")});
    dialog->selectFile(path);
    // Invoked by name because accept is protected in QFileDialog.
    QMetaObject::invokeMethod(dialog, "accept");
    const auto chosen = runTask(std::move(choosing));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QFileInfo(*chosen).canonicalFilePath(), QFileInfo(path).canonicalFilePath());

    auto cancelling = dialogs.openFile(dir.path(), QStringLiteral("All Files (*.*)"));
    // The accepted dialog is no longer visible and is skipped, so this finds the second one.
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    dialog->reject();
    EXPECT_EQ(runTask(std::move(cancelling)), std::nullopt);
}

TEST(QtFileDialogs, SavingOntoAnExistingFileAsksFirst)
{
    QTemporaryDir dir;
    const QString existing = writeFile(dir.filePath("export.yaml"), "old");
    QtFileDialogs dialogs;
    auto saving = dialogs.saveFile(dir.path(), QStringLiteral("export.yaml"), QStringLiteral("All Files (*.*)"));
    QFileDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);

    // The question about replacing the file comes up inside the accept; answer it with Yes.
    QString asked;
    // Accepting blocks in the question's own event loop, so the answer has to come from a timer.
    // It repeats until the box is visible, and must be started before the accept.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            // Stays empty if no question appears, which the test checks afterwards.
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
            answer.stop();
        }
    });
    answer.start(20);
    QMetaObject::invokeMethod(dialog, "accept");
    const auto chosen = runTask(std::move(saving));
    EXPECT_FALSE(asked.isEmpty()) << "no confirmation was asked";
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QFileInfo(*chosen).fileName(), QStringLiteral("export.yaml"));
}
