#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Block-style YAML writer for the kernel configuration file. Every string value is double-quoted
// (or a literal block when it spans lines), so look-alikes such as "yes" or "007" stay texts.
// Map keys stay plain when plain is safe; any other key is double-quoted, so a key taken from a
// subscription (say "*.example.com" or "a: b") can neither break the file nor add settings.
namespace Yaml {
std::string encode(const nlohmann::ordered_json &value);
} // namespace Yaml
