#pragma once

#include "enum/enums.h"
#include "models/json_reader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One rule the user added, globally or to a profile: a time-ordered id, the rule line, and its
// order key in its list.
struct Rule
{
    std::int64_t id = 0;
    std::string value;
    std::optional<std::string> order{};

    bool operator==(const Rule &) const = default;

    // A new rule for the line with a fresh time-ordered id and no order key. (The field `value`
    // takes the natural name.) Throws when the clock went backwards.
    static Rule fromLine(std::string line);
};

// A rule line taken apart. No JSON form.
struct ParsedRule
{
    RuleAction ruleAction = RuleAction::DOMAIN;
    std::optional<std::string> content{};
    std::optional<std::string> ruleTarget{};
    std::optional<std::string> ruleProvider{}; // RULE-SET only
    std::optional<std::string> subRule{};      // SUB-RULE only
    bool noResolve = false;
    bool src = false;

    bool operator==(const ParsedRule &) const = default;

    // DOMAIN with empty content and target.
    static ParsedRule empty();

    // Accepts every line; what it cannot recognise becomes a DOMAIN rule. Parts are not trimmed.
    static ParsedRule parseString(std::string_view line);

    // The rule line: type, content (rule provider for RULE-SET), target (sub-rule for SUB-RULE),
    // then "src" and "no-resolve" only for the actions that take them. The middle part is
    // written even when empty, so "MATCH,DIRECT" comes back as "MATCH,,DIRECT".
    std::string value() const;
};

namespace RulesExt {
// A copy of the list with the rule of the same id replaced in place, or, when there is none,
// the rule put in front.
std::vector<Rule> copyAndPut(const std::vector<Rule> &rules, const Rule &rule);
} // namespace RulesExt

template <>
Rule fromJson<Rule>(const Json &json);
Json toJson(const Rule &rule);

std::string toString(const Rule &rule);
std::string toString(const ParsedRule &rule);

template <>
struct std::hash<Rule> { std::size_t operator()(const Rule &value) const; };
template <>
struct std::hash<ParsedRule> { std::size_t operator()(const ParsedRule &value) const; };
