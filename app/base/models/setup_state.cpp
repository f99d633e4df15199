/*
 * Decides whether a changed state calls for a new setup, going from the profile to the override
 * kind, then the input that kind uses, then DNS.
 */
#include "models/setup_state.h"

#include "models/record_hash.h"
#include "models/record_text.h"

bool SetupState::needSetup(const std::optional<SetupState> &last) const
{
    // Without an earlier state there is nothing to compare, so this test does not ask for the
    // first setup.
    if (!last)
        return false;
    if (profileId != last->profileId || profileLastUpdateDate != last->profileLastUpdateDate)
        return true;
    if (overwriteType != last->overwriteType)
        return true;
    // Both states have the same kind here, so an edit to the input not in use is ignored: changed
    // rules do not matter under script.
    switch (overwriteType) {
    case OverwriteType::script:
        if (script != last->script)
            return true;
        break;
    case OverwriteType::standard:
        if (addedRules != last->addedRules)
            return true;
        break;
    }
    if (overrideDns != last->overrideDns)
        return true;
    // The flags are equal here, so DNS edits count only while the override is on.
    return overrideDns && dns != last->dns;
}

std::string toString(const SetupState &s)
{
    return RecordText::Builder("SetupState")
        .field("profileId", s.profileId)
        .field("profileLastUpdateDate", s.profileLastUpdateDate)
        .field("overwriteType", s.overwriteType)
        .field("addedRules", s.addedRules)
        .field("script", s.script)
        .field("overrideDns", s.overrideDns)
        .field("dns", s.dns)
        .str();
}

std::size_t std::hash<SetupState>::operator()(const SetupState &s) const noexcept
{
    return RecordHash::of(s.profileId, s.profileLastUpdateDate, s.overwriteType, s.addedRules, s.script,
                          s.overrideDns, s.dns);
}
