#include "yaml_json.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace {
Json plainScalar(const std::string &text)
{
    if (text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL")
        return nullptr;
    if (text == "true" || text == "True" || text == "TRUE")
        return true;
    if (text == "false" || text == "False" || text == "FALSE")
        return false;
    static const std::regex integer("[-+]?[0-9]+");
    static const std::regex real("[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?");
    if (std::regex_match(text, integer)) {
        errno = 0;
        const long long value = std::strtoll(text.c_str(), nullptr, 10);
        if (errno == 0)
            return value;
    }
    if (std::regex_match(text, real))
        return std::strtod(text.c_str(), nullptr);
    return text;
}
} // namespace

Json yamlToJson(const YAML::Node &node)
{
    switch (node.Type()) {
    case YAML::NodeType::Null:
    case YAML::NodeType::Undefined:
        return nullptr;
    case YAML::NodeType::Scalar:
        // yaml-cpp tags plain scalars "?" and quoted ones "!".
        return node.Tag() == "!" ? Json(node.Scalar()) : plainScalar(node.Scalar());
    case YAML::NodeType::Sequence: {
        Json list = Json::array();
        for (const auto &item : node)
            list.push_back(yamlToJson(item));
        return list;
    }
    case YAML::NodeType::Map: {
        Json object = Json::object();
        for (const auto &entry : node)
            object[entry.first.as<std::string>()] = yamlToJson(entry.second);
        return object;
    }
    }
    return nullptr;
}

Json readYamlFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("open " + path + ": no such file or directory");
    std::stringstream text;
    text << in.rdbuf();
    try {
        return yamlToJson(YAML::Load(text.str()));
    } catch (const YAML::Exception &e) {
        throw std::runtime_error(std::string("yaml: ") + e.what());
    }
}
