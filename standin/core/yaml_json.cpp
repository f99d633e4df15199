#include "yaml_json.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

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
// The number of nodes a document expands to with every alias followed, counted without building
// anything: each collection is sized once, however often aliases name it.
class ExpansionCounter
{
public:
    std::uint64_t size(const YAML::Node &node)
    {
        if (!node.IsMap() && !node.IsSequence())
            return 1;
        // Collections by their place in the text, told apart by identity (an alias is the same
        // node as its anchor).
        auto &known = m_sized[node.Mark().pos];
        for (const auto &[seen, total] : known)
            if (seen.is(node))
                return total;
        ++distinct;
        // While its inside is counted it stands for no end: an alias to a collection around it
        // (a cycle) expands without end.
        known.emplace_back(node, kSaturated);
        const std::size_t slot = known.size() - 1;
        std::uint64_t total = 1;
        auto add = [&total](std::uint64_t n) { total = n > kSaturated - total ? kSaturated : total + n; };
        if (node.IsSequence()) {
            for (const auto &item : node)
                add(size(item));
        } else {
            for (const auto &entry : node) {
                add(size(entry.first));
                add(size(entry.second));
            }
        }
        // The bucket may have grown meanwhile (other collections at the same place).
        m_sized[node.Mark().pos][slot].second = total;
        return total;
    }

    std::uint64_t distinct = 0;

private:
    static constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();
    std::unordered_map<int, std::vector<std::pair<YAML::Node, std::uint64_t>>> m_sized;
};

// A document whose aliases multiply it far beyond its own collections (a "billion laughs") is
// refused before it is expanded: it would take gigabytes. Shared defaults, as profiles use them
// for thousands of proxies, stay far below this.
void refuseAliasBombs(const YAML::Node &root)
{
    ExpansionCounter counter;
    const std::uint64_t expanded = counter.size(root);
    if (expanded > 16 * counter.distinct + 1'000'000)
        throw std::runtime_error("yaml: the document's aliases expand to more than " +
                                 std::to_string(16 * counter.distinct + 1'000'000) + " nodes");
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
        const YAML::Node root = YAML::Load(text.str());
        refuseAliasBombs(root);
        return yamlToJson(root);
    } catch (const YAML::Exception &e) {
        throw std::runtime_error(std::string("yaml: ") + e.what());
    }
}
