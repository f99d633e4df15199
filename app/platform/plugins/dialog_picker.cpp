/*
 * Puts the picker operations on top of the system dialogs. Opening and saving first await the
 * downloads folder as the dialog's start, then await the dialog, and touch the disk only once a
 * path has come back. A dialog that yields no path, or an empty one, ends the call with nothing,
 * so cancelling is not an error, while an unreadable file throws.
 */
#include "dialog_picker.h"

#include <QFile>
#include <QFileInfo>

#include "common/app_error.h"
#include "common/file_ext.h"

DialogPicker::DialogPicker(FileDialogs &dialogs, Folder downloads)
    : m_dialogs(dialogs), m_downloads(std::move(downloads))
{
}

PickedFile DialogPicker::describe(const QString &path, bool withData)
{
    const QFileInfo info(path);
    PickedFile file;
    file.name = info.fileName().toStdString();
    file.path = info.absoluteFilePath().toStdString();
    file.size = info.size();
    if (withData) {
        QFile reading(path);
        if (!reading.open(QIODevice::ReadOnly))
            throw AppError("Unable to read " + file.name + ": " + reading.errorString().toStdString());
        file.bytes = reading.readAll();
        // The count of bytes actually read replaces the size taken earlier, so size and bytes
        // agree even when the file changed in between.
        file.size = file.bytes.size();
    }
    return file;
}

QCoro::Task<std::optional<PickedFile>> DialogPicker::pickerFile(bool withData)
{
    auto folder = m_downloads();
    const QString start = co_await std::move(folder);
    auto dialog = m_dialogs.openFile(start, QString::fromLatin1(kAnyFileFilter));
    const auto path = co_await std::move(dialog);
    if (!path || path->isEmpty())
        co_return std::nullopt;
    co_return describe(*path, withData);
}

QCoro::Task<std::optional<std::string>> DialogPicker::saveFile(std::string suggestedName, QByteArray content)
{
    // A name that could leave the chosen folder or that Windows cannot store is refused first.
    checkSuggestedName(suggestedName);
    auto folder = m_downloads();
    const QString start = co_await std::move(folder);
    auto dialog = m_dialogs.saveFile(start, QString::fromStdString(suggestedName), QString::fromLatin1(kAnyFileFilter));
    const auto path = co_await std::move(dialog);
    if (!path || path->isEmpty())
        co_return std::nullopt;
    FileExt::safeWriteAsBytes(*path, content);
    const std::string chosen = path->toStdString();
    co_return chosen;
}

QCoro::Task<std::optional<PickedFile>> DialogPicker::pickImage()
{
    // Unlike the other two dialogs this one gets an empty start folder, which leaves the place to
    // the system.
    auto dialog = m_dialogs.openFile(QString(), QString::fromLatin1(kImageFilter));
    const auto path = co_await std::move(dialog);
    if (!path || path->isEmpty())
        co_return std::nullopt;
    // The bytes stay unread here, so whatever decodes the image has to open it by its path.
    co_return describe(*path, false);
}
