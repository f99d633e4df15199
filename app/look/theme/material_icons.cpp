/*
 * Looks up icon code points in a table fixed at compile time and turns them into text for the
 * bundled icon font. A name goes through codePoint(), a binary search over the sorted table, and
 * glyph() wraps the result in a string. The font is registered separately by family(), so the
 * lookups work without it, but the text they give needs that family to be drawn as an icon.
 */
#include "theme/material_icons.h"

#include <QFontDatabase>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// One row of the table; the name is a view of a string literal, so the row owns no memory and can
// be constexpr.
struct Entry
{
    std::string_view name;
    char32_t codePoint;
};

// Sorted by name (a binary search finds them); the code points are those of the font's own list.
constexpr Entry kIcons[] = {
    {"add", 0xe145},
    {"adjust", 0xe39e},
    {"alt_route", 0xf184},
    {"api", 0xf1b7},
    {"arrow_back", 0xe5c4},
    {"arrow_downward", 0xe5db},
    {"arrow_drop_down", 0xe5c5},
    {"arrow_forward", 0xe5c8},
    {"arrow_upward", 0xe5d8},
    {"auto_awesome", 0xe65f},
    {"bolt", 0xea0b},
    {"book_online", 0xf217},
    {"brightness_auto", 0xe1ab},
    {"brightness_high", 0xe1ac},
    {"build", 0xe869},
    {"call_split", 0xe0b6},
    {"check", 0xe5ca},
    {"check_circle", 0xe86c},
    {"chevron_right", 0xe5cc},
    {"cleaning_services", 0xf0ff},
    {"close", 0xe5cd},
    {"cloud_download", 0xe2c0},
    {"compare_arrows", 0xe915},
    {"compress", 0xe94d},
    {"computer", 0xe30a},
    {"construction", 0xea3c},
    {"content_copy", 0xe14d},
    {"contrast", 0xeb37},
    {"crop_square", 0xe3c6},
    {"dark_mode", 0xe51c},
    {"data_saver_off", 0xeff2},
    {"delete", 0xe872},
    {"desktop_windows", 0xe30c},
    {"developer_board", 0xe30d},
    {"device_hub", 0xe335},
    {"devices", 0xe1b1},
    {"dns", 0xe875},
    {"double_arrow", 0xea50},
    {"download", 0xf090},
    {"drag_handle", 0xe25d},
    {"edit", 0xe3c9},
    {"emergency", 0xe1eb},
    {"exit_to_app", 0xe879},
    {"expand_more", 0xe5cf},
    {"extension", 0xe87b},
    {"file_copy", 0xe173},
    {"filter_none", 0xe3e0},
    {"filter_vintage", 0xe3e3},
    {"folder", 0xe2c7},
    {"headset_mic", 0xe311},
    {"install_desktop", 0xeb71},
    {"keyboard", 0xe312},
    {"language", 0xe894},
    {"library_books", 0xe02f},
    {"light_mode", 0xe518},
    {"lock", 0xe897},
    {"male", 0xe58e},
    {"memory", 0xe322},
    {"menu", 0xe5d2},
    {"more_vert", 0xe5d4},
    {"network_check", 0xe640},
    {"network_ping", 0xebca},
    {"open_in_new", 0xe89e},
    {"palette", 0xe40a},
    {"people", 0xe7fb},
    {"poll", 0xe801},
    {"preview", 0xf1c5},
    {"public", 0xe80b},
    {"push_pin", 0xf10d},
    {"qr_code", 0xef6b},
    {"receipt", 0xe8b0},
    {"redo", 0xe15a},
    {"refresh", 0xe5d5},
    {"remove", 0xe15b},
    {"replay", 0xe042},
    {"restart_alt", 0xf053},
    {"rocket", 0xeba5},
    {"route", 0xeacd},
    {"save", 0xe161},
    {"savings", 0xe2eb},
    {"search", 0xe8b6},
    {"send", 0xe163},
    {"settings", 0xe8b8},
    {"shuffle", 0xe043},
    {"sort", 0xe164},
    {"sort_by_alpha", 0xe053},
    {"space_dashboard", 0xe66b},
    {"speed", 0xe9e4},
    {"stacked_line_chart", 0xf22b},
    {"star", 0xe838},
    {"stars", 0xe8d0},
    {"stop", 0xe047},
    {"style", 0xe41d},
    {"support", 0xef73},
    {"support_agent", 0xf0e2},
    {"swap_horiz", 0xe8d4},
    {"sync", 0xe627},
    {"sync_alt", 0xea18},
    {"system_update_alt", 0xe8d7},
    {"telegram", 0xea6b},
    {"text_fields", 0xe262},
    {"timer", 0xe425},
    {"tune", 0xe429},
    {"undo", 0xe166},
    {"upload", 0xf09b},
    {"upload_file", 0xe9fc},
    {"view_carousel", 0xe8eb},
    {"view_list", 0xe8ef},
    {"visibility", 0xe8f4},
    {"visibility_off", 0xe8f5},
    {"volume_up", 0xe050},
    {"vpn_key", 0xe0da},
    {"warning", 0xe002},
    {"water", 0xf084},
};

// Compares neighbouring names at compile time in the byte order the search uses. There '_' comes
// before the lowercase letters, so "device_hub" stands before "devices", and a prefix comes first,
// so "star" stands before "stars".
constexpr bool sortedByName()
{
    for (std::size_t i = 1; i < std::size(kIcons); ++i) {
        if (!(kIcons[i - 1].name < kIcons[i].name))
            return false;
    }
    return true;
}
static_assert(sortedByName(), "the icon list must stay sorted by name, without repeats");

} // namespace

QString MaterialIcons::resourcePath()
{
    return QStringLiteral(":/fonts/MaterialIcons-Regular.ttf");
}

QString MaterialIcons::family()
{
    // Initialised on the first call and kept for the life of the process, an empty family after a
    // failed load included.
    static const QString registered = [] {
        const int id = QFontDatabase::addApplicationFont(resourcePath());
        // addApplicationFont returns -1 on failure, and such an id has no families to ask for.
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return registered;
}

char32_t MaterialIcons::codePoint(QStringView name)
{
    // The view below points into this array, so it has to live until the search is done.
    const QByteArray key = name.toLatin1();
    const std::string_view wanted(key.constData(), std::size_t(key.size()));
    // Finds the first entry not less than the name, which need not be the name itself: "chec"
    // lands on "check", and "zoom" runs to the end.
    const auto it = std::lower_bound(std::begin(kIcons), std::end(kIcons), wanted,
                                     [](const Entry &entry, std::string_view n) { return entry.name < n; });
    // The end is tested before the entry is read; 0 can mean "not listed" because no row holds it.
    return it != std::end(kIcons) && it->name == wanted ? it->codePoint : 0;
}

QString MaterialIcons::glyph(QStringView name)
{
    const char32_t code = codePoint(name);
    // The listed code points lie between 0xE000 and 0xF8FF, so a glyph is a single UTF-16 unit.
    return code == 0 ? QString() : QString::fromUcs4(&code, 1);
}

QStringList MaterialIcons::names()
{
    QStringList list;
    // The size is passed along because a string_view does not promise a terminating zero.
    for (const Entry &entry : kIcons)
        list.append(QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size())));
    return list;
}
