// A settings row bound to one stored field: it shows the field (a switch shows `true`, input and
// options rows offer the stored value) and stores what its control hands back. A dismissed dialog
// or page hands back nothing and changes nothing. Rows with another mapping set `switchChecked` and
// `write`.
import QtQuick
import Orvane.Widgets
import Orvane.Config

ListItem {
    id: row

    property alias section: field.section
    property alias path: field.path
    readonly property alias field: field
    readonly property var stored: field.value
    // How a control's result is stored.
    property var write: v => field.set(v)

    width: parent ? parent.width : implicitWidth
    switchChecked: field.value === true
    value: field.value

    onChanged: result => {
        if (result === null || result === undefined)
            return
        row.write(result)
    }

    SettingFieldViewModel { id: field }
}
