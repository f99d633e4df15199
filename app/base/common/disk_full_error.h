#pragma once

#include "app_error.h"

// A file could not be written because the disk (or the user's quota) is full: something the user
// can mend, told apart from network and format failures. Its text says so in the user's language.
class DiskFullError : public AppError
{
public:
    DiskFullError();
    // ENOSPC or EDQUOT.
    static bool isNoSpace(int error);
};
