/*
 * Builds an open or a save dialog and hands it to one shared coroutine that shows it, waits for it
 * to finish and returns the first chosen path, or nothing. The event loop keeps running meanwhile.
 */
#include "qt_file_dialogs.h"

#include <memory>

#include <QDir>
#include <QFileDialog>

#include <qcoro/qcorosignal.h>

namespace {

// Takes ownership, so the dialog lives in the coroutine frame while suspended and is deleted when
// the task ends, after its selection has been read.
QCoro::Task<std::optional<QString>> run(std::unique_ptr<QFileDialog> dialog)
{
    dialog->setObjectName(QStringLiteral("fileDialog"));
    // Returns at once, unlike exec(); the result arrives with the finished signal awaited next.
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QFileDialog::finished);
    const QStringList chosen = dialog->selectedFiles();
    // Checked by result first, since a cancelled dialog may still have a file selected.
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    const QString first = chosen.first();
    co_return first;
}

} // namespace

QCoro::Task<std::optional<QString>> QtFileDialogs::openFile(QString startFolder, QString filter)
{
    auto dialog = std::make_unique<QFileDialog>(nullptr, QString(), startFolder, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    auto running = run(std::move(dialog));
    co_return co_await std::move(running);
}

QCoro::Task<std::optional<QString>> QtFileDialogs::saveFile(QString startFolder, QString suggestedName, QString filter)
{
    auto dialog = std::make_unique<QFileDialog>(nullptr, QString(), startFolder, filter);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Replacing an existing file is confirmed by the user (Qt asks unless told not to).
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    // A full path preselects both folder and name: "/tmp" and "a.yaml" give "/tmp/a.yaml". Without
    // a start folder the bare name leaves the folder to the dialog.
    if (!startFolder.isEmpty())
        dialog->selectFile(QDir(startFolder).filePath(suggestedName));
    else
        dialog->selectFile(suggestedName);
    auto running = run(std::move(dialog));
    co_return co_await std::move(running);
}
