#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <yaml-cpp/yaml.h>

// The parsed document, or none when yaml-cpp refuses the text.
inline std::optional<YAML::Node> loadYaml(const std::string &text)
{
    try {
        return YAML::Load(text);
    } catch (const YAML::Exception &) {
        return std::nullopt;
    }
}

// Same shape and the same scalar texts, maps compared entry by entry in order. Aliases make a
// document a graph, even a cycle: each pair of nodes is compared once (found by fuzzing: a
// self-referencing merge key took exponential time).
inline bool sameYaml(const YAML::Node &a, const YAML::Node &b, std::vector<std::pair<YAML::Node, YAML::Node>> &compared)
{
    for (const auto &[x, y] : compared)
        if (x.is(a) && y.is(b))
            return true; // equal, or being compared further up
    if (a.Type() != b.Type())
        return false;
    switch (a.Type()) {
    case YAML::NodeType::Scalar:
        return a.Scalar() == b.Scalar();
    case YAML::NodeType::Sequence:
    case YAML::NodeType::Map: {
        if (a.size() != b.size())
            return false;
        compared.emplace_back(a, b);
        auto ia = a.begin();
        auto ib = b.begin();
        for (; ia != a.end(); ++ia, ++ib) {
            if (a.IsMap()) {
                if (!sameYaml(ia->first, ib->first, compared) || !sameYaml(ia->second, ib->second, compared))
                    return false;
            } else if (!sameYaml(*ia, *ib, compared)) {
                return false;
            }
        }
        return true;
    }
    default:
        return true;
    }
}

inline bool sameYaml(const YAML::Node &a, const YAML::Node &b)
{
    std::vector<std::pair<YAML::Node, YAML::Node>> compared;
    return sameYaml(a, b, compared);
}
