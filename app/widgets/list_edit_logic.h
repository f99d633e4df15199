#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The working copy of a list-editing page: a list of texts, or the ordered entries of a text map.
// Nothing is stored while the page is open; the page hands back `result` when it is left.
class ListEditLogic
{
public:
    enum class Mode { list, map };
    struct Entry
    {
        std::string key; // the text itself on a list page
        std::string value;
        // Entries are compared by identity on a map page: an entry replaced through Edit is a
        // new entry even with the same key and value.
        std::uint64_t id = 0;
    };

    static ListEditLogic forList(const std::vector<std::string> &items);
    static ListEditLogic forMap(const std::vector<std::pair<std::string, std::string>> &entries);

    Mode mode() const { return m_mode; }
    const std::vector<Entry> &entries() const { return m_entries; }
    const std::set<std::string> &selection() const { return m_selection; }
    std::vector<std::string> keys() const;

    // True when the working list differs from the starting one, element by element in order
    // (by text on a list page, by entry on a map page).
    bool changed() const;

    void toggleSelected(const std::string &key);
    // Everything selected already: clears; otherwise selects every key.
    void selectAll();
    // Removes every entry whose key is selected (every occurrence), then clears the selection.
    void deleteSelected();
    // Back action: a selection is only cleared (true: the page stays).
    bool backClearsSelection();
    void reset();
    // Drag from `oldIndex` to `newIndex` (an index in the list before the move; an item dropped
    // further down lands one before the given index).
    void reorder(int oldIndex, int newIndex);

    // The validator texts for the add/edit dialog: the key (list: the text) must be unique
    // except for the one being edited.
    std::optional<std::string> uniqueKeyError(const std::string &text, const std::optional<std::string> &editing) const;
    // Adds at the end (editing none) or replaces the first entry whose key equals `editing`.
    void addOrEdit(const std::optional<std::string> &editing, const std::string &key, const std::string &value = {});

    std::vector<std::string> listResult() const;
    std::vector<std::pair<std::string, std::string>> mapResult() const;

private:
    Entry make(std::string key, std::string value);

    Mode m_mode = Mode::list;
    std::vector<Entry> m_entries;
    std::vector<Entry> m_origin;
    std::set<std::string> m_selection;
    std::uint64_t m_nextId = 1;
};

namespace ListEditing {
// The index convention of a drag: removing the item first shifts a later target one up.
std::vector<std::string> reordered(std::vector<std::string> items, int oldIndex, int newIndex);
} // namespace ListEditing
