#pragma once

#include <QString>

#include "cloud/cloud_errors.h"
#include "cloud/model/cloud_record.h"
#include "l10n/fixed_texts.h"

// The notice of an answer the server did not mark as a success: its "error" value as text, or
// the client's general data-error text when it carries none.
inline QString cloudAnswerErrorText(const CloudRecord::Value &error)
{
    return QString::fromStdString(error && !error->is_null() ? cloudTextForm(*error) : std::string(FixedText::cloudDataError));
}

// A record number as the decimal text the server's ids are sent back with ("" when absent).
inline QString cloudIdText(const CloudRecord::Num &id)
{
    return id && !id->is_null() ? QString::fromStdString(cloudTextForm(*id)) : QString();
}
