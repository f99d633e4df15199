#include "yaml_text_editor.h"

#include <algorithm>
#include <cctype>

namespace {

std::string doubleQuoted(const std::string &value)
{
    std::string out = "\"";
    for (char c : value) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

std::string singleQuoted(const std::string &value)
{
    std::string out = "'";
    for (char c : value) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

bool allOf(std::string_view s, int (*test)(int))
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

int isOctal(int c)
{
    return c >= '0' && c <= '7';
}

bool looksBoolean(std::string_view s)
{
    return s == "true" || s == "True" || s == "TRUE" || s == "false" || s == "False" || s == "FALSE";
}

bool looksInteger(std::string_view s)
{
    if (s.size() > 2 && s[0] == '0' && s[1] == 'x')
        return allOf(s.substr(2), isxdigit);
    if (s.size() > 2 && s[0] == '0' && s[1] == 'o')
        return allOf(s.substr(2), isOctal);
    if (!s.empty() && (s[0] == '-' || s[0] == '+'))
        s.remove_prefix(1);
    return allOf(s, isdigit);
}

bool looksReal(std::string_view s)
{
    if (s == ".nan" || s == ".NaN" || s == ".NAN")
        return true;
    if (!s.empty() && (s[0] == '-' || s[0] == '+'))
        s.remove_prefix(1);
    if (s == ".inf" || s == ".Inf" || s == ".INF")
        return true;
    // [0-9]* ( . [0-9]* )? ( [eE] [-+]? [0-9]+ )? with at least one digit before the exponent.
    std::size_t i = 0, digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        const std::size_t exponent = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        if (i == exponent)
            return false;
    }
    return i == s.size();
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

YamlTextEditor::YamlTextEditor(const std::string &text) : m_text(text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        m_markOffset = 3;
    // The parser takes a UTF-16 or UTF-32 byte order mark, or a zero byte among the first four,
    // as such a text (found by fuzzing).
    const bool wideBom = text.starts_with("\xFE\xFF") || text.starts_with("\xFF\xFE");
    m_inPlace = !wideBom && text.substr(0, 4).find('\0') == std::string::npos;
}

std::size_t YamlTextEditor::lineStart(std::size_t pos) const
{
    while (pos > 0 && m_text[pos - 1] != '\n')
        --pos;
    return pos;
}

std::size_t YamlTextEditor::nextLineStart(std::size_t pos) const
{
    const auto newline = m_text.find('\n', pos);
    return newline == std::string::npos ? m_text.size() : newline + 1;
}

std::optional<std::size_t> YamlTextEditor::scalarEnd(std::size_t start, bool flow) const
{
    if (start >= m_text.size())
        return std::nullopt;
    const char first = m_text[start];
    if (first == '"') {
        for (std::size_t i = start + 1; i < m_text.size(); ++i) {
            if (m_text[i] == '\\')
                ++i;
            else if (m_text[i] == '"')
                return i + 1;
        }
        return std::nullopt;
    }
    if (first == '\'') {
        for (std::size_t i = start + 1; i < m_text.size(); ++i) {
            if (m_text[i] != '\'')
                continue;
            if (i + 1 < m_text.size() && m_text[i + 1] == '\'') {
                ++i;
                continue;
            }
            return i + 1;
        }
        return std::nullopt;
    }
    // Block scalars, anchors, aliases and tags are never rewritten in place.
    if (first == '|' || first == '>' || first == '&' || first == '*' || first == '!')
        return std::nullopt;
    std::size_t i = start;
    while (i < m_text.size()) {
        const char c = m_text[i];
        if (c == '\n' || c == '\r')
            break;
        if (c == '#' && i > start && isBlank(m_text[i - 1]))
            break;
        if (flow && (c == ',' || c == ']' || c == '}'))
            break;
        ++i;
    }
    // Inside a flow collection a plain scalar ends only at an indicator: one that goes on past
    // the line break cannot be replaced by its first line (found by fuzzing).
    if (flow && i < m_text.size() && (m_text[i] == '\n' || m_text[i] == '\r')) {
        const std::size_t next = m_text.find_first_not_of(" \t\r\n", i);
        if (next != std::string::npos && m_text[next] != ',' && m_text[next] != ']' && m_text[next] != '}' &&
            m_text[next] != '#')
            return std::nullopt;
    }
    while (i > start && isBlank(m_text[i - 1]))
        --i;
    return i;
}

std::optional<std::size_t> YamlTextEditor::nodeEnd(std::size_t start, bool flow) const
{
    if (start >= m_text.size())
        return std::nullopt;
    const char open = m_text[start];
    if (open != '[' && open != '{')
        return scalarEnd(start, flow);
    int depth = 0;
    for (std::size_t i = start; i < m_text.size(); ++i) {
        const char c = m_text[i];
        if (c == '"' || c == '\'') {
            auto end = scalarEnd(i, true);
            if (!end)
                return std::nullopt;
            i = *end - 1;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 0)
                return i + 1;
        }
    }
    return std::nullopt;
}

bool YamlTextEditor::replaceScalarText(const YAML::Node &scalar, std::string replacement, bool flow)
{
    if (!m_inPlace)
        return false;
    const std::size_t start = positionOf(scalar);
    auto end = scalarEnd(start, flow);
    if (!end)
        return false;
    // A plain scalar may go on over the following lines (a colon without a blank after it is
    // text, and a continuation line may sit at any depth below its key), where a scan of the text
    // cannot tell its end from the start of what follows. The parser's value can: a scalar whose
    // first line is not all of it is left alone rather than cut after that line (found by fuzzing).
    const char first = m_text[start];
    if (first != '"' && first != '\'' && m_text.compare(start, *end - start, scalar.Scalar()) != 0)
        return false;
    m_edits.push_back({start, *end, std::move(replacement)});
    return true;
}

bool YamlTextEditor::replaceString(const YAML::Node &scalar, const std::string &value, bool flow)
{
    const std::size_t start = positionOf(scalar);
    const bool single = start < m_text.size() && m_text[start] == '\'';
    return replaceScalarText(scalar, single ? singleQuoted(value) : doubleQuoted(value), flow);
}

bool YamlTextEditor::replaceInteger(const YAML::Node &scalar, long long value, bool flow)
{
    return replaceScalarText(scalar, std::to_string(value), flow);
}

bool YamlTextEditor::keepSequenceItems(const YAML::Node &sequence, const std::vector<bool> &keep, bool flow)
{
    if (!m_inPlace)
        return false;
    const bool flowStyle = flow || sequence.Style() == YAML::EmitterStyle::Flow;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const auto &item : sequence) {
        const std::size_t start = positionOf(item);
        auto end = nodeEnd(start, flowStyle);
        if (!end) {
            // Items that are block maps end where the next item (or the sequence) ends.
            if (flowStyle)
                return false;
            end = start;
        }
        spans.emplace_back(start, *end);
    }
    if (spans.size() != keep.size() || spans.empty())
        return false;

    if (flowStyle) {
        const std::size_t open = positionOf(sequence);
        auto close = nodeEnd(open, true);
        if (!close || m_text[open] != '[')
            return false;
        std::string text = "[";
        bool first = true;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            if (!keep[i])
                continue;
            text += (first ? "" : ", ") + m_text.substr(spans[i].first, spans[i].second - spans[i].first);
            first = false;
        }
        m_edits.push_back({open, *close, text + "]"});
        return true;
    }

    // Block style: an item runs from its dash line to the next item's dash line; the last one
    // to its last line that is indented deeper than the dash (blank and comment lines after it
    // belong to what follows).
    auto dashLine = [&](std::size_t itemStart) { return lineStart(itemStart); };
    const std::size_t dashColumn = [&] {
        std::size_t line = dashLine(spans.front().first);
        std::size_t column = 0;
        while (line + column < m_text.size() && m_text[line + column] == ' ')
            ++column;
        return column;
    }();
    std::size_t lastEnd = nextLineStart(std::max(spans.back().first, spans.back().second));
    for (std::size_t pos = lastEnd; pos < m_text.size();) {
        std::size_t indent = 0;
        while (pos + indent < m_text.size() && m_text[pos + indent] == ' ')
            ++indent;
        const char c = pos + indent < m_text.size() ? m_text[pos + indent] : '\n';
        const std::size_t next = nextLineStart(pos);
        if (c == '\n' || c == '\r' || c == '#') {
            pos = next;
            continue;
        }
        if (indent <= dashColumn)
            break;
        lastEnd = next;
        pos = next;
    }

    const bool keepAny = std::find(keep.begin(), keep.end(), true) != keep.end();
    if (!keepAny) {
        // An emptied block list becomes an empty flow list on the dash line.
        const std::size_t firstDash = dashLine(spans.front().first) + dashColumn;
        std::size_t end = lastEnd;
        if (end > firstDash && end <= m_text.size() && m_text[end - 1] == '\n')
            --end;
        m_edits.push_back({firstDash, end, "[]"});
        return true;
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (keep[i])
            continue;
        const std::size_t begin = dashLine(spans[i].first);
        const std::size_t end = i + 1 < spans.size() ? dashLine(spans[i + 1].first) : lastEnd;
        m_edits.push_back({begin, end, {}});
    }
    return true;
}

std::string YamlTextEditor::result() const
{
    if (m_edits.empty())
        return m_text;
    auto edits = m_edits;
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(m_text.size());
    std::size_t cursor = 0;
    for (const auto &edit : edits) {
        if (edit.begin < cursor)
            continue;
        out.append(m_text, cursor, edit.begin - cursor);
        out += edit.replacement;
        cursor = edit.end;
    }
    out.append(m_text, cursor, std::string::npos);
    return out;
}

bool YamlTextEditor::isNull(const YAML::Node &node)
{
    if (!node.IsDefined() || node.IsNull())
        return true;
    if (!node.IsScalar() || node.Tag() != "?")
        return false;
    const std::string &s = node.Scalar();
    return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL";
}

bool YamlTextEditor::isString(const YAML::Node &node)
{
    if (!node.IsDefined() || !node.IsScalar())
        return false;
    // Quoted scalars (tag "!") and explicitly tagged strings are texts.
    if (node.Tag() != "?")
        return node.Tag() == "!" || node.Tag() == "tag:yaml.org,2002:str";
    if (isNull(node))
        return false;
    const std::string &s = node.Scalar();
    return !looksBoolean(s) && !looksInteger(s) && !looksReal(s);
}
