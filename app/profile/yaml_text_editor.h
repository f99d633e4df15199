#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

// Edits a YAML document's text in place: only the spans of the changed nodes are rewritten, so
// comments, order, quoting and layout everywhere else stay byte for byte. Spans come from the
// parser's marks (node starts) and a scan of the source for their ends.
class YamlTextEditor
{
public:
    explicit YamlTextEditor(const std::string &text);

    // Replaces a scalar's text with a string value, quoted like the original (double quotes
    // when the original was plain). flow: the scalar sits inside a flow collection.
    bool replaceString(const YAML::Node &scalar, const std::string &value, bool flow);
    // Replaces a scalar's text with a plain integer.
    bool replaceInteger(const YAML::Node &scalar, long long value, bool flow);
    // Keeps only the listed items of a sequence (in their order); the others are removed with
    // their lines (block style) or rewritten as one flow list (flow style).
    bool keepSequenceItems(const YAML::Node &sequence, const std::vector<bool> &keep, bool flow);

    bool hasEdits() const { return !m_edits.empty(); }
    // The edited text, or the original when nothing was edited.
    std::string result() const;

    // Scalar value of a node as the document's text gives it (type resolution of YAML's core
    // schema for plain scalars): whether it is a string and not null, bool or a number.
    static bool isString(const YAML::Node &node);
    static bool isNull(const YAML::Node &node);

private:
    struct Edit
    {
        std::size_t begin;
        std::size_t end;
        std::string replacement;
    };
    std::optional<std::size_t> scalarEnd(std::size_t start, bool flow) const;
    std::optional<std::size_t> nodeEnd(std::size_t start, bool flow) const;
    std::size_t lineStart(std::size_t pos) const;
    std::size_t nextLineStart(std::size_t pos) const;
    bool replaceScalarText(const YAML::Node &scalar, std::string replacement, bool flow);
    // Where a node starts in the text.
    std::size_t positionOf(const YAML::Node &node) const { return node.Mark().pos + m_markOffset; }

    const std::string &m_text;
    // The parser's positions leave out a leading byte order mark.
    std::size_t m_markOffset = 0;
    // A text in UTF-16 or UTF-32 is read through a conversion: its positions are not the text's,
    // so nothing is edited in place (callers fall back to writing the edited tree).
    bool m_inPlace = true;
    std::vector<Edit> m_edits;
};
