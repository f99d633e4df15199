// The professional layout: the stored cards in the masonry grid, columns by the content width.
import QtQuick
import Orvane.Widgets
import Orvane.Dashboard
import Orvane.Theme

Column {
    id: layout
    objectName: "professionalLayout"

    property var cards: []
    // The page's content width (the layout itself sits inside the page's margins).
    property real contentWidth: width
    property int columns: 8

    Item { width: 1; height: Theme.tokens.spaceXl }
    MasonryGrid {
        id: grid
        objectName: "dashboardGrid"
        width: layout.width
        height: contentHeight
        crossAxisCount: layout.columns
        mainAxisSpacing: Dashboard.spacing()
        crossAxisSpacing: Dashboard.spacing()
        Repeater {
            model: layout.cards
            delegate: DashboardCard {}
        }
    }
}
