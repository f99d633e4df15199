#pragma once

#include <cstdint>
#include <optional>

#include "models/core_messages.h"
#include "models/profile.h"
#include "models/script.h"
#include "models/selector_states.h"
#include "models/setup_state.h"
#include "state/state.h"

// Which profile is current, what the profiles page shows, and what a profile's kernel setup and the
// running core's live settings depend on.
extern const state::Provider<std::optional<Profile>> currentProfileProvider;
extern const state::ProviderFamily<std::optional<Profile>, std::optional<std::int64_t>> profileProvider;
extern const state::Provider<ProfilesState> profilesStateProvider;
extern const state::ProviderFamily<OverwriteType, std::optional<std::int64_t>> overwriteTypeProvider;
extern const state::AsyncProviderFamily<std::optional<Script>, std::optional<std::int64_t>> scriptProvider;
extern const state::AsyncProviderFamily<SetupState, std::optional<std::int64_t>> setupStateProvider;
extern const state::Provider<std::optional<SetupState>> currentSetupStateProvider;
extern const state::Provider<UpdateParams> updateParamsProvider;
