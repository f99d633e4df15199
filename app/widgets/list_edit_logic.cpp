/*
 * Keeps the edits of a list or map page apart from the state it started with. forList and forMap
 * give each entry an id and then copy the entries to m_origin, which changed compares with and
 * reset returns to. Edits work on m_entries alone, and the results are read from there. The
 * selection holds key texts, not positions, so it survives a reorder and covers all entries with
 * the same key.
 */
#include "widgets/list_edit_logic.h"

#include <algorithm>

#include "l10n/app_localizations.h"
#include "widgets/field_validators.h"

namespace {

template<typename T>
void moveItem(std::vector<T> &items, int oldIndex, int newIndex)
{
    const int n = static_cast<int>(items.size());
    // An index outside the list changes nothing. This also covers an empty list, for which the
    // clamp below would have no valid range.
    if (oldIndex < 0 || oldIndex >= n)
        return;
    // With a, b, c, d, moving index 0 to 3 turns the target into 2; once a is removed it is
    // inserted there, giving b, c, a, d.
    if (oldIndex < newIndex)
        newIndex -= 1;
    newIndex = std::clamp(newIndex, 0, n - 1);
    T item = std::move(items[static_cast<std::size_t>(oldIndex)]);
    items.erase(items.begin() + oldIndex);
    items.insert(items.begin() + newIndex, std::move(item));
}

} // namespace

namespace ListEditing {
std::vector<std::string> reordered(std::vector<std::string> items, int oldIndex, int newIndex)
{
    moveItem(items, oldIndex, newIndex);
    return items;
}
} // namespace ListEditing

ListEditLogic::Entry ListEditLogic::make(std::string key, std::string value)
{
    // The counter only goes up, so entries made by one working copy differ in id even when their
    // texts are equal.
    return Entry{std::move(key), std::move(value), m_nextId++};
}

ListEditLogic ListEditLogic::forList(const std::vector<std::string> &items)
{
    ListEditLogic state;
    state.m_mode = Mode::list;
    for (const auto &item : items)
        state.m_entries.push_back(state.make(item, {}));
    // Copied after the ids are given, so untouched entries match their originals by id.
    state.m_origin = state.m_entries;
    return state;
}

ListEditLogic ListEditLogic::forMap(const std::vector<std::pair<std::string, std::string>> &entries)
{
    ListEditLogic state;
    state.m_mode = Mode::map;
    for (const auto &[key, value] : entries)
        state.m_entries.push_back(state.make(key, value));
    state.m_origin = state.m_entries;
    return state;
}

std::vector<std::string> ListEditLogic::keys() const
{
    std::vector<std::string> out;
    for (const auto &e : m_entries)
        out.push_back(e.key);
    return out;
}

bool ListEditLogic::changed() const
{
    // Equal sizes also make it valid to index m_origin in the loop.
    if (m_entries.size() != m_origin.size())
        return true;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // A changed value on a map page shows through the new id from addOrEdit, so values need no
        // comparison. On a list page, replacing "a" with "a" counts as no change.
        const bool same = m_mode == Mode::list ? m_entries[i].key == m_origin[i].key : m_entries[i].id == m_origin[i].id;
        if (!same)
            return true;
    }
    return false;
}

void ListEditLogic::toggleSelected(const std::string &key)
{
    // erase returns 0 when the key was not selected, and then it is added.
    if (!m_selection.erase(key))
        m_selection.insert(key);
}

void ListEditLogic::selectAll()
{
    const auto all = keys();
    // all_of is true for an empty list, so that case clears the selection.
    const bool every = std::all_of(all.begin(), all.end(), [&](const std::string &k) { return m_selection.count(k) > 0; });
    if (every)
        m_selection.clear();
    else
        m_selection = std::set<std::string>(all.begin(), all.end());
}

void ListEditLogic::deleteSelected()
{
    std::erase_if(m_entries, [&](const Entry &e) { return m_selection.count(e.key) > 0; });
    m_selection.clear();
}

bool ListEditLogic::backClearsSelection()
{
    if (m_selection.empty())
        return false;
    m_selection.clear();
    return true;
}

// The id counter is not set back, so entries made after a reset cannot share an id with the
// originals.
void ListEditLogic::reset() { m_entries = m_origin; }

void ListEditLogic::reorder(int oldIndex, int newIndex) { moveItem(m_entries, oldIndex, newIndex); }

std::optional<std::string> ListEditLogic::uniqueKeyError(const std::string &text,
                                                         const std::optional<std::string> &editing) const
{
    const auto &l10n = appLocalizations();
    // The check runs against the working copy, so keys added since the page opened count and
    // deleted ones are free again.
    return FieldValidators::unique(text, keys(), editing, m_mode == Mode::list ? l10n.value() : l10n.key());
}

void ListEditLogic::addOrEdit(const std::optional<std::string> &editing, const std::string &key, const std::string &value)
{
    if (!editing) {
        m_entries.push_back(make(key, value));
        return;
    }
    // The replacement keeps its place in the order. If no entry has the edited key, nothing
    // changes.
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.key == *editing; });
    if (it != m_entries.end())
        *it = make(key, value);
}

std::vector<std::string> ListEditLogic::listResult() const { return keys(); }

std::vector<std::pair<std::string, std::string>> ListEditLogic::mapResult() const
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto &e : m_entries)
        out.emplace_back(e.key, e.value);
    return out;
}
