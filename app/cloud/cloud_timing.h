#pragma once

#include "common/scheduler.h"

// Every wait and time-out of the cloud client in one place, so tests can run them short.
struct CloudTiming
{
    Millis connectTimeout{15'000};
    Millis receiveTimeout{15'000};
    // Between two attempts on the same base address.
    Millis retryDelay{800};
    // The reachability probe of a candidate base address. The HTTP layer has no separate send
    // time-out: its connect time-out runs until the request is on the wire.
    Millis probeConnectTimeout{12'000};
    Millis probeReceiveTimeout{10'000};
    int attempts = 3;
};
