#pragma once

#include <QObject>
#include <QVariantMap>

#include "views/proxies/proxies_place_model.h"

class ProxiesListModel;

// What the list layout shows for a scroll position: the headers and cards in view on their
// places, and the pinned header (which group, how far the next header pushed it). The view
// reports each scroll step once; only places whose entry changed and a pinned header that
// changed are repainted, so a step costs what came into view, not what is shown.
class ProxiesListPlaces : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ProxiesPlaceModel *headers READ headers CONSTANT)
    Q_PROPERTY(ProxiesPlaceModel *cards READ cards CONSTANT)
    Q_PROPERTY(QVariantMap pinned READ pinned NOTIFY pinnedChanged)
    Q_PROPERTY(double pinnedOffset READ pinnedOffset NOTIFY pinnedOffsetChanged)

public:
    explicit ProxiesListPlaces(const ProxiesListModel &list, QObject *parent = nullptr);

    ProxiesPlaceModel *headers() { return &m_headers; }
    ProxiesPlaceModel *cards() { return &m_cards; }
    // The pinned group (currentIndex -1 for none; its name, type, icon, selection, unfolded).
    QVariantMap pinned() const { return m_pinned; }
    double pinnedOffset() const { return m_pinnedOffset; }

    // The view scrolled to scroll (its content position) with that height; entries start at
    // padding below the content's top.
    Q_INVOKABLE void setViewport(double scroll, double height, double padding);

signals:
    void pinnedChanged();
    void pinnedOffsetChanged();

private:
    void update();
    void updatePinned();

    const ProxiesListModel &m_list;
    ProxiesPlaceModel m_headers;
    ProxiesPlaceModel m_cards;
    double m_scroll = 0;
    double m_height = 0;
    double m_padding = 0;
    int m_pinnedIndex = -1;
    QVariantMap m_pinned{{QStringLiteral("currentIndex"), -1}};
    double m_pinnedOffset = 0;
};
