#pragma once

#include <string>

#include <QByteArray>

#include "models/cloud_version_model.h"

// A version mirror's answer: plain JSON, or Base64 of AES-128-ECB under the 16-character key,
// possibly wrapped in a JSON string; a byte order mark and white space around it are ignored and
// malformed UTF-8 is replaced. Throws CloudFormatError when no JSON object can be read from it and
// AppError when the object is not a valid configuration.
CloudVersionModel decodeVersionResponse(const QByteArray &body, const std::string &key);
