/*
 * Splits rule lines into typed parts and joins them again, and handles stored rules: creation,
 * list replacement, JSON, text and hashes. A stored rule keeps its line as raw text; parsing and
 * rebuilding happen only through the parsed form. A round trip may normalise a line: flags move to
 * the end, and an unknown action turns into DOMAIN.
 */
#include "models/rule.h"

#include "common/snowflake.h"
#include "models/json_writer.h"
#include "models/record_hash.h"
#include "models/record_text.h"

#include <algorithm>

Rule Rule::fromLine(std::string line)
{
    // Takes its id from the shared snowflake generator, so the same line added twice gives two
    // separate rules.
    return Rule{snowflake().id(), std::move(line), std::nullopt};
}

ParsedRule ParsedRule::empty()
{
    return ParsedRule{.ruleAction = RuleAction::DOMAIN, .content = "", .ruleTarget = ""};
}

// Flags are pulled out wherever they stand, then the first part is the action, the last the target
// and the rest the content. "RULE-SET,ads,no-resolve,Proxy" leaves RULE-SET, ads and Proxy, with
// the provider "ads", the target "Proxy" and the flag set.
ParsedRule ParsedRule::parseString(std::string_view line)
{
    std::vector<std::string> parts;
    bool src = false;
    bool noResolve = false;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        const std::string part(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (part == "src")
            src = true;
        else if (part == "no-resolve")
            noResolve = true;
        else
            parts.push_back(part);
        // Tested after the part is stored, so the text behind the last comma is kept, even when it
        // is empty.
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    // A line of flags alone (or nothing at all) carries no rule, and so no flags either.
    if (parts.empty())
        return empty();

    ParsedRule rule;
    // With a single part, first and last are the same, so that word is also taken as the target.
    rule.ruleAction = enumTryFromText<RuleAction>(parts.front()).value_or(RuleAction::DOMAIN);
    if (rule.ruleAction == RuleAction::SUB_RULE)
        rule.subRule = parts.back();
    else
        rule.ruleTarget = parts.back();

    // Puts back the commas that the split removed inside the content: five parts X,a,b,c,Y run i
    // from 1 to 3 and give "a,b,c". Two parts leave it empty.
    std::string middle;
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        if (i > 1)
            middle += ',';
        middle += parts[i];
    }
    // The field not chosen stays absent rather than empty, which matters because equality tells
    // the two apart.
    if (rule.ruleAction == RuleAction::RULE_SET)
        rule.ruleProvider = middle;
    else
        rule.content = middle;
    rule.src = src;
    rule.noResolve = noResolve;
    return rule;
}

std::string ParsedRule::value() const
{
    std::string line(ruleActionText(ruleAction));
    line += ',';
    // An absent field is written like an empty one, so the commas stay in place and the line can
    // be parsed again.
    line += (ruleAction == RuleAction::RULE_SET ? ruleProvider : content).value_or("");
    line += ',';
    line += (ruleAction == RuleAction::SUB_RULE ? subRule : ruleTarget).value_or("");
    // For other actions the flags stay in the struct but do not reach the line.
    if (hasParams(ruleAction)) {
        if (src)
            line += ",src";
        if (noResolve)
            line += ",no-resolve";
    }
    return line;
}

std::vector<Rule> RulesExt::copyAndPut(const std::vector<Rule> &rules, const Rule &rule)
{
    std::vector<Rule> copy = rules;
    // Only the id is matched; a hit then takes over the whole new rule, including its line and
    // order key.
    const auto same = std::find_if(copy.begin(), copy.end(), [&](const Rule &r) { return r.id == rule.id; });
    if (same != copy.end())
        *same = rule;
    else
        copy.insert(copy.begin(), rule);
    return copy;
}

template <>
Rule fromJson<Rule>(const Json &json)
{
    using namespace JsonRead;
    const Json &o = object(json, "Rule");
    Rule r;
    // Id and line are required, while the order key may be missing.
    require(o, "id", r.id);
    require(o, "value", r.value);
    get(o, "order", r.order);
    return r;
}

Json toJson(const Rule &r)
{
    Json o = Json::object();
    o["id"] = r.id;
    o["value"] = r.value;
    o["order"] = JsonWrite::value(r.order);
    return o;
}

std::string toString(const Rule &r)
{
    return RecordText::Builder("Rule").field("id", r.id).field("value", r.value).field("order", r.order).str();
}

std::string toString(const ParsedRule &r)
{
    return RecordText::Builder("ParsedRule")
        .field("ruleAction", r.ruleAction)
        .field("content", r.content)
        .field("ruleTarget", r.ruleTarget)
        .field("ruleProvider", r.ruleProvider)
        .field("subRule", r.subRule)
        .field("noResolve", r.noResolve)
        .field("src", r.src)
        .str();
}

std::size_t std::hash<Rule>::operator()(const Rule &r) const
{
    return RecordHash::of(r.id, r.value, r.order);
}

std::size_t std::hash<ParsedRule>::operator()(const ParsedRule &r) const
{
    return RecordHash::of(r.ruleAction, r.content, r.ruleTarget, r.ruleProvider, r.subRule, r.noResolve, r.src);
}
