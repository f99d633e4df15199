#pragma once

#include <chrono>
#include <string>

#include <QUrl>

#include "cloud/cloud_request.h"
#include "operator_standin.h"

// A cloud client's options over the operator stand-in: its mirrors in their listed order, the
// first reachable base address, no system proxy. The timing stays the client's own unless the
// caller sets it.
inline CloudRequest::Options standinCloudOptions(const CloudOperatorStandin &cloud)
{
    CloudRequest::Options options;
    options.mirrorUrls = cloud.primaryMirrorUrls();
    options.fallbackMirrorUrl = cloud.fallbackMirrorUrl();
    options.randomIndex = [](std::size_t) { return std::size_t(0); };
    options.environmentProxy = [](const QUrl &) { return std::string("DIRECT"); };
    return options;
}

// The same for a test on virtual time, which runs fast while a loopback answer is on its way:
// no time-out may fire, and the retry pause is short.
inline CloudRequest::Options standinCloudOptionsOnVirtualTime(const CloudOperatorStandin &cloud)
{
    CloudRequest::Options options = standinCloudOptions(cloud);
    options.timing.connectTimeout = std::chrono::hours(1);
    options.timing.receiveTimeout = std::chrono::hours(1);
    options.timing.retryDelay = Millis(10);
    return options;
}
