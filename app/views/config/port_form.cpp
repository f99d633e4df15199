/*
 * Checks the port texts and converts them to and from the kernel settings. One field order runs
 * through labelKeys, Texts, applied and textsOf, so a change to it must be made in all of them.
 * validate builds on parse, firstInvalid on validate, and applied expects texts that have passed.
 * No state is kept; the settings are copied and returned.
 */
#include "views/config/port_form.h"

#include <cctype>
#include <charconv>

#include "l10n/app_localizations.h"
#include "common/string_extension.h"

namespace PortForm {

namespace {

using StringExtension::trimAsciiWhitespace;

std::string label(int index)
{
    return appLocalizations().text(labelKeys()[std::size_t(index)]);
}

// A field that takes part in the distinctness rule: a number, and not an optional port that is off.
std::optional<std::int64_t> activeNumber(const Texts &texts, int index)
{
    auto value = parse(texts[std::size_t(index)]);
    // Field 0, the mixed port, cannot be off, so its 0 still counts as a number.
    if (!value || (index > 0 && *value == 0))
        return std::nullopt;
    return value;
}

} // namespace

const std::array<const char *, kFieldCount> &labelKeys()
{
    static const std::array<const char *, kFieldCount> keys{"mixedPort", "port", "socksPort", "redirPort", "tproxyPort"};
    return keys;
}

std::optional<std::int64_t> parse(const std::string &text)
{
    const std::string digits = trimAsciiWhitespace(text);
    if (digits.empty())
        return std::nullopt;
    // The sign is stepped over because from_chars rejects "+"; a minus is applied at the end, so
    // "-5" is read as 5 and negated.
    std::size_t start = (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    if (start == digits.size())
        return std::nullopt;
    for (std::size_t i = start; i < digits.size(); ++i) {
        // The cast matters: isdigit is undefined for negative char values, which bytes of
        // non-ASCII text can have.
        if (!std::isdigit(static_cast<unsigned char>(digits[i])))
            return std::nullopt;
    }
    std::int64_t value = 0;
    const char *first = digits.data() + start;
    const char *last = digits.data() + digits.size();
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return digits[0] == '-' ? -value : value;
}

std::string validate(const Texts &texts, int index)
{
    const AppLocalizations &l10n = appLocalizations();
    const std::string &text = texts[std::size_t(index)];
    if (trimAsciiWhitespace(text).empty())
        return l10n.emptyTip(label(index));
    auto value = parse(text);
    if (!value)
        return l10n.numberTip(label(index));
    // Leaves before the range and conflict checks, so several optional ports can be off at once.
    if (index > 0 && *value == 0)
        return {};
    if (!ListeningPort::isChosenPort(*value))
        return l10n.portTip(label(index));
    for (int other = 0; other < kFieldCount; ++other) {
        // `value` is set by now, so an inactive field, which yields nullopt, never equals it.
        if (other != index && activeNumber(texts, other) == value)
            return l10n.portConflictTip();
    }
    return {};
}

int firstInvalid(const Texts &texts)
{
    for (int index = 0; index < kFieldCount; ++index) {
        if (!validate(texts, index).empty())
            return index;
    }
    return -1;
}

ClashConfig applied(const ClashConfig &config, const Texts &texts)
{
    ClashConfig next = config;
    // A text that does not parse keeps the current port; the range is not checked here.
    next.mixedPort = parse(texts[0]).value_or(config.mixedPort);
    next.port = parse(texts[1]).value_or(config.port);
    next.socksPort = parse(texts[2]).value_or(config.socksPort);
    next.redirPort = parse(texts[3]).value_or(config.redirPort);
    next.tproxyPort = parse(texts[4]).value_or(config.tproxyPort);
    return next;
}

Texts textsOf(const ClashConfig &config)
{
    return {std::to_string(config.mixedPort), std::to_string(config.port), std::to_string(config.socksPort),
            std::to_string(config.redirPort), std::to_string(config.tproxyPort)};
}

ClashConfig reset(const ClashConfig &config)
{
    ClashConfig next = config;
    next.mixedPort = kDefaultMixedPort;
    next.port = 0;
    next.socksPort = 0;
    next.redirPort = 0;
    next.tproxyPort = 0;
    return next;
}

} // namespace PortForm
