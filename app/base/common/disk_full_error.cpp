#include "disk_full_error.h"

#include <cerrno>

#include "l10n/app_localizations.h"

// A text looked up by its key: the message has no accessor of its own.
DiskFullError::DiskFullError() : AppError(appLocalizations().text("diskFull")) {}

bool DiskFullError::isNoSpace(int error)
{
    return error == ENOSPC || error == EDQUOT;
}
