#pragma once

#include <functional>

#include "file_dialogs.h"
#include "picker.h"

// The picker on the system's dialogs: files are read and written here, the dialogs only choose.
class DialogPicker final : public Picker
{
public:
    static constexpr const char *kAnyFileFilter = "All Files (*.*)";
    static constexpr const char *kImageFilter = "Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)";

    using Folder = std::function<QCoro::Task<QString>()>;

    // `downloads` gives the folder the open and save dialogs start in.
    DialogPicker(FileDialogs &dialogs, Folder downloads);

    QCoro::Task<std::optional<PickedFile>> pickerFile(bool withData = true) override;
    QCoro::Task<std::optional<std::string>> saveFile(std::string suggestedName, QByteArray content) override;

protected:
    QCoro::Task<std::optional<PickedFile>> pickImage() override;

private:
    static PickedFile describe(const QString &path, bool withData);

    FileDialogs &m_dialogs;
    Folder m_downloads;
};
