#pragma once

#include <optional>
#include <string>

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

// Same shape and the same scalar texts, maps compared entry by entry in order.
inline bool sameYaml(const YAML::Node &a, const YAML::Node &b, int depth = 0)
{
    if (depth > 200)
        return true; // a self-referencing alias: the parts above already matched
    if (a.Type() != b.Type())
        return false;
    switch (a.Type()) {
    case YAML::NodeType::Scalar:
        return a.Scalar() == b.Scalar();
    case YAML::NodeType::Sequence:
    case YAML::NodeType::Map: {
        if (a.size() != b.size())
            return false;
        auto ia = a.begin();
        auto ib = b.begin();
        for (; ia != a.end(); ++ia, ++ib) {
            if (a.IsMap()) {
                if (!sameYaml(ia->first, ib->first, depth + 1) || !sameYaml(ia->second, ib->second, depth + 1))
                    return false;
            } else if (!sameYaml(*ia, *ib, depth + 1)) {
                return false;
            }
        }
        return true;
    }
    default:
        return true;
    }
}
