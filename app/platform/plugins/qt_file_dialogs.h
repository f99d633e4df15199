#pragma once

#include "file_dialogs.h"

// The dialogs of Qt Widgets (the system's own where the platform has them), shown window-modal
// without blocking the event loop. Needs a QApplication.
class QtFileDialogs final : public FileDialogs
{
public:
    QCoro::Task<std::optional<QString>> openFile(QString startFolder, QString filter) override;
    QCoro::Task<std::optional<QString>> saveFile(QString startFolder, QString suggestedName, QString filter) override;
};
