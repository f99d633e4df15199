#pragma once

#include <string>

#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

using Json = nlohmann::ordered_json;

// YAML to JSON with the YAML 1.2 core schema for plain scalars: quoted scalars stay text, plain
// ones become null, booleans, integers or reals when they read as such.
Json yamlToJson(const YAML::Node &node);

// Reads a YAML file into JSON; throws std::runtime_error with the reader's text on failure.
Json readYamlFile(const std::string &path);
