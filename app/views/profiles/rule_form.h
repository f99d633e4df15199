#pragma once

#include <optional>
#include <string>
#include <vector>

#include "enum/enums.h"
#include "models/rule.h"

// What the rule dialog edits: an action, the content and target texts as typed, and the two
// flags. The rule line is built from these by the kernel's grammar; the flags only count for
// actions that take them.
struct RuleForm
{
    RuleAction action = RuleAction::DOMAIN;
    std::string content;
    std::string target;
    bool noResolve = false;
    bool src = false;

    bool operator==(const RuleForm &) const = default;

    // A new rule: the first offered action and the first target; editing: the rule's line taken apart.
    static RuleForm forRule(const std::optional<Rule> &rule);
    bool hasParams() const { return ::hasParams(action); }
    std::string line() const;
    // Empty content or target is refused (blanks only are accepted, untrimmed).
    bool valid() const { return !content.empty() && !target.empty(); }
    // A new rule with a fresh id, or the given rule with the new line (same id and order key).
    Rule result(const std::optional<Rule> &given) const;

    // The targets offered in the drop-down, in order.
    static std::vector<std::string> targets();
    // The actions offered, by their rule-line text.
    static std::vector<std::string> actionTexts();
    static std::optional<RuleAction> actionFromText(const std::string &text);
};
