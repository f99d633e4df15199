// A row that edits a stored list of texts on the list page (or an ordered text map on the map
// page, with `map`): the whole list the page hands back when it is left replaces the field.
import QtQuick

import Orvane.Widgets
import Orvane.Config

SettingRow {
    id: row
    property bool map: false
    delegateKind: "open"
    page: map ? Routes.url("MapInputPage") : Routes.url("ListInputPage")
    pageProperties: ({ title: row.title, items: row.map ? row.field.entries : (row.field.value || []) })
    write: v => row.map ? row.field.setEntries(v) : row.field.set(v)
}
