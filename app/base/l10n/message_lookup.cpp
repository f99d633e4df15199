/*
 * Loads message catalogs from the Qt resources on first request and turns an entry plus its
 * argument into text. catalog() parses through fromJson() and keeps the result in a process-wide
 * map, which owns the catalogs behind the raw pointers given out. For a count, evaluate() lets
 * PluralRules choose the form under the given locale, and the number's text then replaces the
 * placeholder. The map is not locked, so calls belong on one thread.
 */
#include "message_lookup.h"

#include <cmath>
#include <algorithm>

#include <QFile>

#include <nlohmann/json.hpp>

#include "common/app_error.h"

namespace {

std::string countText(double count)
{
    // Whole counts print without decimals, 3.0 as 3. The bound keeps the cast within long long,
    // whose maximum is about 9.22e18.
    if (std::isfinite(count) && count == std::floor(count) && std::fabs(count) < 9.0e18)
        return std::to_string(static_cast<long long>(count));
    std::string text = std::to_string(count);
    // std::to_string writes six decimals, so 1.5 arrives as 1.500000 and is trimmed back.
    // 2.0000001 arrives as 2.000000, trims to "2." and then loses the point below.
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// Replaces every "{name}" placeholder of a form by the argument's text.
std::string fill(const std::string &form, const std::string &value)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < form.size()) {
        const auto open = form.find('{', pos);
        const auto close = open == std::string::npos ? std::string::npos : form.find('}', open);
        // An opening brace that is never closed is ordinary text, copied with the rest.
        if (close == std::string::npos) {
            out += form.substr(pos);
            break;
        }
        // The name between the braces is not read, as there is only one argument: "{a} of {b}"
        // with 3 gives "3 of 3". The value is not scanned again, so braces inside it survive.
        out += form.substr(pos, open - pos) + value;
        pos = close + 1;
    }
    return out;
}

struct Catalogs
{
    // Entries are never erased or replaced, so a pointer from catalog() holds until the process
    // ends.
    std::map<std::string, std::unique_ptr<MessageLookup>> built;
};

Catalogs &catalogs()
{
    static Catalogs instance;
    return instance;
}

} // namespace

MessageEntry MessageEntry::simple(std::string text)
{
    MessageEntry entry;
    // Filed under "other" so that forms().at(PluralCategory::other) works for simple messages and
    // functions alike.
    entry.m_forms.emplace(PluralCategory::other, std::move(text));
    return entry;
}

// The forms must include "other": a text argument reads it with at(), which throws
// std::out_of_range if it is absent.
MessageEntry MessageEntry::function(std::map<PluralCategory, std::string> forms)
{
    MessageEntry entry;
    entry.m_function = true;
    entry.m_forms = std::move(forms);
    return entry;
}

std::string MessageEntry::evaluate(const MessageArgument &argument, const std::string &localeName) const
{
    if (!m_function)
        return m_forms.at(PluralCategory::other);
    if (const auto *count = std::get_if<double>(&argument))
        return fill(PluralRules::choose(m_forms, *count, localeName), countText(*count));
    const auto *text = std::get_if<std::string>(&argument);
    return fill(m_forms.at(PluralCategory::other), text ? *text : std::string());
}

const std::vector<std::string> &MessageLookup::localeNames()
{
    static const std::vector<std::string> names{"en", "ja", "ru", "zh_CN"};
    return names;
}

const MessageLookup *MessageLookup::catalog(const std::string &localeName)
{
    auto &built = catalogs().built;
    if (auto it = built.find(localeName); it != built.end())
        return it->second.get();
    const auto &names = localeNames();
    // An unlisted name is an ordinary miss and gives null; a listed name whose resource cannot be
    // opened throws.
    if (std::find(names.begin(), names.end(), localeName) == names.end())
        return nullptr;
    QFile file(QStringLiteral(":/l10n/catalogs/%1.json").arg(QString::fromStdString(localeName)));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError("Message catalog " + localeName + " is missing from the resources");
    const QByteArray data = file.readAll();
    auto lookup = fromJson(localeName, data.toStdString());
    // Stored only after parsing succeeds, so a catalog that throws is read again on the next
    // request.
    return built.emplace(localeName, std::move(lookup)).first->second.get();
}

bool MessageLookup::isBuilt(const std::string &localeName)
{
    return catalogs().built.count(localeName) > 0;
}

const MessageEntry *MessageLookup::find(const std::string &key) const
{
    const auto it = m_messages.find(key);
    return it == m_messages.end() ? nullptr : &it->second;
}

std::vector<std::string> MessageLookup::functionKeys() const
{
    std::vector<std::string> keys;
    // The map iterates in key order, which gives the alphabetical numbering without a sort.
    for (const auto &[key, entry] : m_messages) {
        if (entry.isFunction())
            keys.push_back(key);
    }
    return keys;
}

std::unique_ptr<MessageLookup> MessageLookup::fromJson(const std::string &localeName, const std::string &json)
{
    // With exceptions turned off, malformed JSON yields a discarded value, which fails the object
    // test and ends in the same AppError.
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (!document.is_object())
        throw AppError("Message catalog " + localeName + " is not a JSON object");
    auto lookup = std::make_unique<MessageLookup>();
    lookup->m_localeName = localeName;
    for (const auto &item : document.items()) {
        // Named, not a structured binding: clang 14 cannot capture those in the lambda below.
        const std::string &key = item.key();
        const auto &value = item.value();
        const auto bad = [&] { return AppError("Message catalog " + localeName + ": bad entry " + key); };
        if (value.is_string()) {
            lookup->m_messages.emplace(key, MessageEntry::simple(value.get<std::string>()));
            continue;
        }
        if (!value.is_object())
            throw bad();
        std::map<PluralCategory, std::string> forms;
        for (const auto &[name, form] : value.items()) {
            PluralCategory category{};
            if (!PluralRules::fromName(name, category) || !form.is_string())
                throw bad();
            forms.emplace(category, form.get<std::string>());
        }
        // Checked while loading, so that evaluating an entry later can rely on this form.
        if (!forms.count(PluralCategory::other))
            throw bad();
        lookup->m_messages.emplace(key, MessageEntry::function(std::move(forms)));
    }
    return lookup;
}
