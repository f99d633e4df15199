#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

// The system's open and save dialogs. `filter` is in Qt's form, "Images (*.png *.jpg)".
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // One existing file; nothing when cancelled. An empty start folder lets the system choose.
    virtual QCoro::Task<std::optional<QString>> openFile(QString startFolder, QString filter) = 0;
    // A path to save to, confirmed by the user when the file exists; nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString startFolder, QString suggestedName, QString filter) = 0;
};
