/*
 * Converts between a stored rule's text and the fields of a form. Both directions go through
 * ParsedRule: forRule() takes the line apart, line() builds it again, and result() places the new
 * text in a Rule. actionTexts() and actionFromText() walk the same addedRuleActions() list, so a
 * text offered by one is found by the other.
 */
#include "rule_form.h"

RuleForm RuleForm::forRule(const std::optional<Rule> &rule)
{
    RuleForm form;
    if (!rule) {
        // front() needs addedRuleActions() to be non-empty; targets() has three fixed entries.
        form.action = addedRuleActions().front();
        form.target = targets().front();
        return form;
    }
    const ParsedRule parsed = ParsedRule::parseString(rule->value);
    form.action = parsed.ruleAction;
    // A part missing from the line becomes an empty string, which valid() refuses.
    form.content = parsed.content.value_or("");
    form.target = parsed.ruleTarget.value_or("");
    form.noResolve = parsed.noResolve;
    form.src = parsed.src;
    return form;
}

std::string RuleForm::line() const
{
    ParsedRule parsed;
    parsed.ruleAction = action;
    parsed.content = content;
    parsed.ruleTarget = target;
    parsed.noResolve = noResolve;
    parsed.src = src;
    return parsed.value();
}

Rule RuleForm::result(const std::optional<Rule> &given) const
{
    if (!given)
        return Rule::fromLine(line());
    Rule rule = *given;
    rule.value = line();
    return rule;
}

std::vector<std::string> RuleForm::targets()
{
    std::vector<std::string> names;
    for (RuleTarget target : {RuleTarget::DIRECT, RuleTarget::REJECT, RuleTarget::MATCH})
        names.emplace_back(enumName(target));
    return names;
}

std::vector<std::string> RuleForm::actionTexts()
{
    std::vector<std::string> texts;
    for (RuleAction action : addedRuleActions())
        texts.emplace_back(ruleActionText(action));
    return texts;
}

std::optional<RuleAction> RuleForm::actionFromText(const std::string &text)
{
    for (RuleAction action : addedRuleActions())
        if (ruleActionText(action) == text)
            return action;
    return std::nullopt;
}
