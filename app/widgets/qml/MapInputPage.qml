// Edits an ordered text map: the list page in map mode (items: [{key, value}]); leaving it hands
// back the entries in their order.
import QtQuick
import Orvane.Widgets

ListInputPage {
    mapMode: true
}
