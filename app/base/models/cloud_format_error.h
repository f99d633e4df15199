#pragma once

#include <string>

#include "common/app_error.h"
#include "models/json_reader.h"

// A document of the operator's cloud that cannot be decoded (remote configuration, cipher text).
// Only logged.
class CloudFormatError : public AppError
{
public:
    using AppError::AppError;
};

// The text form of any JSON value: a string as it is, numbers in their shortest form (a whole
// real keeps ".0"), true/false, null as "null", objects and arrays as compact JSON.
std::string cloudTextForm(const Json &value);
