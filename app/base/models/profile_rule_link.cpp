/*
 * Turns a link into its key, its readable text and its hash; the key leaves out an absent profile
 * or scene along with its underscore.
 */
#include "models/profile_rule_link.h"

#include "models/record_hash.h"
#include "models/record_text.h"

std::string ProfileRuleLink::key() const
{
    std::string text;
    // For rule 7, profile 12 without a scene gives "12_7"; with neither it gives just "7".
    if (profileId)
        text = std::to_string(*profileId) + "_";
    text += std::to_string(ruleId);
    if (scene)
        text += "_" + std::string(enumName(*scene));
    return text;
}

std::string toString(const ProfileRuleLink &link)
{
    return RecordText::Builder("ProfileRuleLink")
        .field("profileId", link.profileId)
        .field("ruleId", link.ruleId)
        .field("scene", link.scene)
        .field("order", link.order)
        .str();
}

std::size_t std::hash<ProfileRuleLink>::operator()(const ProfileRuleLink &link) const noexcept
{
    // The order is left out because equality ignores it, and equal links must hash alike.
    return RecordHash::of(link.profileId, link.ruleId, link.scene);
}
