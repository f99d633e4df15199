#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "models/clash_config.h"
#include "models/listening_port.h"

// The five listening ports of the kernel settings as the port dialog edits them: the mixed port,
// then port, socks, redir and tproxy. Texts are what the user typed.
namespace PortForm {

constexpr int kFieldCount = 5;
constexpr std::int64_t kDefaultMixedPort = 7890;

using Texts = std::array<std::string, kFieldCount>;

// The message key of each field's label, in field order.
const std::array<const char *, kFieldCount> &labelKeys();

// A decimal integer, white space around the digits ignored; none otherwise (also on overflow).
std::optional<std::int64_t> parse(const std::string &text);

// The message under field `index`, or "" when the field is valid. Rules in order: empty text;
// not a number; for the four optional ports 0 means "off" and is valid as such; outside
// ListeningPort's chosen range; the same number as another field (compared as numbers, so 7890 and 07890 clash;
// fields that are off or not numbers take no part).
std::string validate(const Texts &texts, int index);

// The first field with a message, or -1 when all five are valid.
int firstInvalid(const Texts &texts);

// The kernel settings with the five ports replaced; the texts must be valid.
ClashConfig applied(const ClashConfig &config, const Texts &texts);

// The texts the dialog opens with.
Texts textsOf(const ClashConfig &config);

// The reset: mixed port 7890, the four others off.
ClashConfig reset(const ClashConfig &config);

} // namespace PortForm
