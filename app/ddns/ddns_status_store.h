#pragma once

#include <string>

#include "enum/enums.h"

// The DDNS status the dashboard shows (ddnsSmartDetectionProvider), as the rewrite sets it.
class DdnsStatusStore
{
public:
    virtual ~DdnsStatusStore() = default;

    virtual DdnsDetectionStatus ddnsDetectionStatus() const = 0;
    virtual void setDdnsDetection(DdnsDetectionStatus status, const std::string &message) = 0;
};
