#pragma once

#include <QVariant>

#include "cloud/model/cloud_record.h"

// A ticket id travels through the pages as a QML value: a whole number as an integer, anything
// else as it was read; no id is null.
QVariant ticketIdToVariant(const CloudRecord::Num &id);
// The id a page was given, for the service: null when the page has none.
Json ticketIdFromVariant(const QVariant &id);
