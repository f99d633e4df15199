#pragma once

// The provider library: notifiers, computed, asynchronous and stream providers, families, the
// container and Ref.
#include "state/async_provider.h"
#include "state/async_value.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "state/provider_container.h"
#include "state/ref.h"
#include "state/stream.h"
