/*
 * Keeps the places for the visible headers and cards, and the pinned header, in step with
 * scrolling and with the list model. setViewport() stores the position and calls update(), which
 * sizes the two place models, hands them the visible entry range and ends in updatePinned(). The
 * list model's entriesChanged takes the same path with the stored viewport, while its dataChanged
 * passes on just the changed range.
 */
#include "views/proxies/proxies_list_places.h"

#include <cmath>

#include "views/proxies/proxies_list_model.h"
#include "views/proxies/proxy_geometry.h"

ProxiesListPlaces::ProxiesListPlaces(const ProxiesListModel &list, QObject *parent)
    : QObject(parent), m_list(list), m_headers(ProxiesPlaceModel::Kind::header, list, this),
      m_cards(ProxiesPlaceModel::Kind::card, list, this)
{
    connect(&list, &ProxiesListModel::entriesChanged, this, [this] {
        m_headers.forget();
        m_cards.forget();
        // -2 is neither a group index nor the -1 for none, so updatePinned() rebuilds the pinned
        // map even if the index stayed the same.
        m_pinnedIndex = -2;
        update();
    });
    connect(&list, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        m_headers.entriesChanged(from.row(), to.row());
        m_cards.entriesChanged(from.row(), to.row());
        // The pinned map holds copies of the header's roles, so a change of that entry has to
        // rebuild it.
        const int pinnedEntry = m_pinnedIndex >= 0 ? m_list.headerEntry(m_pinnedIndex) : -1;
        if (pinnedEntry >= from.row() && pinnedEntry <= to.row()) {
            m_pinnedIndex = -2;
            updatePinned();
        }
    });
}

void ProxiesListPlaces::setViewport(double scroll, double height, double padding)
{
    m_scroll = scroll;
    m_height = std::max(0.0, height);
    m_padding = padding;
    update();
}

void ProxiesListPlaces::update()
{
    // Enough places for the densest run the view can hold: headers each followed by a spacer,
    // rows each followed by a spacer, plus the entries cut at both edges.
    const double gap = ProxyGeometry::kSpacing;
    // With a height of 600 and 48 for header plus gap, 12.5 is rounded up to 13, and the two cut
    // entries make 15.
    const int headerPlaces = int(std::ceil(m_height / (m_list.headerHeight() + gap))) + 2;
    const int rowPlaces = int(std::ceil(m_height / (std::max(1.0, m_list.itemHeight()) + gap))) + 2;
    m_headers.reserve(headerPlaces);
    m_cards.reserve(rowPlaces * std::max(1, m_list.columns()));
    if (m_list.count() > 0) {
        // The padding is taken off to get from content to entry positions; indexAt() answers a
        // negative result with entry 0.
        const int first = m_list.indexAt(m_scroll - m_padding);
        const int last = m_list.indexAt(m_scroll - m_padding + m_height);
        m_headers.place(first, last);
        m_cards.place(first, last);
    } else {
        m_headers.place(0, -1);
        m_cards.place(0, -1);
    }
    updatePinned();
}

// The map is rebuilt only when the pinned index changes, while the offset is compared on each
// call, since it can move with the same group pinned. With no groups an index of 0 fails the test
// against groups and is published as -1.
void ProxiesListPlaces::updatePinned()
{
    const auto state = ProxyGeometry::pinnedHeader(m_list.headerOffsets(), m_scroll, m_list.headerHeight());
    int index = state.currentIndex;
    const int groups = int(m_list.headerOffsets().size());
    if (index >= groups)
        index = 0;
    if (index != m_pinnedIndex) {
        m_pinnedIndex = index;
        QVariantMap pinned{{QStringLiteral("currentIndex"), index >= 0 && index < groups ? index : -1}};
        if (index >= 0 && index < groups) {
            const QModelIndex at = m_list.index(m_list.headerEntry(index));
            pinned.insert(QStringLiteral("groupName"), m_list.data(at, ProxiesListModel::GroupNameRole));
            pinned.insert(QStringLiteral("groupType"), m_list.data(at, ProxiesListModel::GroupTypeRole));
            pinned.insert(QStringLiteral("groupIcon"), m_list.data(at, ProxiesListModel::GroupIconRole));
            pinned.insert(QStringLiteral("selectedName"), m_list.data(at, ProxiesListModel::SelectedNameRole));
            pinned.insert(QStringLiteral("unfolded"), m_list.data(at, ProxiesListModel::UnfoldedRole));
        }
        if (pinned != m_pinned) {
            m_pinned = pinned;
            emit pinnedChanged();
        }
    }
    if (state.offset != m_pinnedOffset) {
        m_pinnedOffset = state.offset;
        emit pinnedOffsetChanged();
    }
}
