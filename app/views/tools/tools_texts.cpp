/*
 * Computes the account page's display texts from plain values, without keeping state. The version
 * texts build on each other: versionOf reduces an input to a bare number or "-", and versionLine
 * puts the "v" back and relies on "-" meaning unknown.
 */
#include "views/tools/tools_texts.h"

#include <cmath>
#include <cstdio>

#include <QString>

#include "l10n/app_localizations.h"
#include "common/string_extension.h"
#include "l10n/fixed_texts.h"

namespace ToolsTexts {

namespace {

using StringExtension::trimUnicodeWhitespace;

// Without this test two unknown versions, "-" and "-", would compare equal and be announced as up
// to date.
bool known(const std::string &version)
{
    const std::string t = trimUnicodeWhitespace(version);
    return !t.empty() && t != "-";
}

} // namespace

std::string maskEmail(const std::string &email)
{
    if (email.empty())
        return {};
    // Split as a QString so that the three kept characters cannot end inside a UTF-8 sequence.
    const QStringList parts = QString::fromStdString(email).split(QLatin1Char('@'));
    if (parts.size() != 2)
        return email;
    const QString &local = parts[0];
    if (local.size() <= 3)
        return email;
    return (local.left(3) + QStringLiteral("****") + parts[1]).toStdString();
}

std::string formatBalance(double hundredths)
{
    // Rounding while still in hundredths settles halves exactly: 1234.5 becomes 1235 and prints
    // "12.35", whereas 12.345 has no exact binary form.
    const double whole = std::round(hundredths); // halves away from zero
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", whole / 100.0);
    return buffer;
}

std::string versionOf(const std::optional<std::string> &text)
{
    if (!text)
        return "-";
    std::string t = trimUnicodeWhitespace(*text);
    if (!t.empty() && t[0] == 'v')
        t.erase(0, 1);
    return t.empty() ? "-" : t;
}

std::vector<VersionPart> versionLine(const std::string &local, const std::string &latest)
{
    using Style = VersionPart::Style;
    // Only equality counts, not order, so any difference between two known versions gives the long
    // form.
    if (known(local) && known(latest) && trimUnicodeWhitespace(local) == trimUnicodeWhitespace(latest))
        return {{FixedText::toolsVersionLatest, Style::plain}, {"v" + local, Style::current}};
    return {{FixedText::toolsVersionCurrent, Style::plain},    {FixedText::toolsVersionLocal, Style::plain},      {"v" + local, Style::outdated},
            {FixedText::toolsVersionNewest, Style::plain}, {"v" + latest, Style::latest}};
}

std::string localeText(const std::optional<std::string> &locale)
{
    const AppLocalizations &l10n = appLocalizations();
    if (!locale)
        return l10n.defaultText();
    static const char *const knownLocales[] = {"en", "ja", "ru", "zh_CN"};
    for (const char *name : knownLocales) {
        // The locale code doubles as the key of its translated name.
        if (*locale == name)
            return l10n.text(name);
    }
    return *locale;
}

} // namespace ToolsTexts
