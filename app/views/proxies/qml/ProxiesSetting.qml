// The proxies style sheet's body: style, sort, layout, size and (list layout only) icon style,
// each a row of small selectable cards; a press takes effect at once.
import QtQuick
import Orvane.Proxies
import Orvane.Widgets
import Orvane.Theme
import Orvane.L10n

Flickable {
    id: setting
    objectName: "ProxiesSetting"

    property var screen: null
    readonly property var style: screen ? screen.style : ({})

    implicitWidth: Theme.tokens.sheetWidth
    implicitHeight: column.height + Theme.tokens.spaceXxxl
    contentHeight: column.height + Theme.tokens.spaceXxxl
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    // A catalog text read through localeName, so the options re-label with the language.
    function label(key) {
        return L10n.localeName.length >= 0 ? L10n.text(key) : key
    }

    component OptionRow: Flickable {
        id: row
        property string field: ""
        property var options: []      // [{value, label, icon}]
        property bool withIcon: false
        property var screen: null
        property var current: ({})
        height: flow.height
        contentWidth: flow.width + Theme.tokens.spaceXxxl
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: flow
            x: Theme.tokens.spaceXl
            spacing: Theme.tokens.spaceXl
            // What the options read (a delegate sees only its own scope).
            property var row: row
            Repeater {
                model: row.options
                Item {
                    id: option
                    required property var modelData
                    readonly property var box: parent
                    readonly property var host: box ? box.row : null
                    readonly property string field: host ? host.field : ""
                    readonly property bool chosen: host ? host.current[field] === modelData.value : false
                    function choose() {
                        if (option.host && option.host.screen)
                            option.host.screen.setStyle(option.field, option.modelData.value)
                    }
                    width: info.visible ? info.width : text.width
                    height: info.visible ? info.height : text.height
                    SettingInfoCard {
                        id: info
                        visible: option.host ? option.host.withIcon : false
                        objectName: visible ? "option_" + option.field + "_" + option.modelData.value : ""
                        width: implicitWidth
                        label: option.modelData.label
                        icon: option.modelData.icon || ""
                        selected: option.chosen
                        onClicked: option.choose()
                    }
                    SettingTextCard {
                        id: text
                        visible: !info.visible
                        objectName: visible ? "option_" + option.field + "_" + option.modelData.value : ""
                        width: implicitWidth
                        label: option.modelData.label
                        selected: option.chosen
                        onClicked: option.choose()
                    }
                }
            }
        }
    }

    Column {
        id: column
        width: setting.width

        ListHeader { width: parent.width; isFirst: true; title: L10n.style }
        OptionRow {
            width: setting.width
            screen: setting.screen
            current: setting.style
            field: "type"
            withIcon: true
            options: [{ value: "tab", label: setting.label("tab"), icon: "view_carousel" },
                      { value: "list", label: setting.label("list"), icon: "view_list" }]
        }
        ListHeader { width: parent.width; title: L10n.sort }
        OptionRow {
            width: setting.width
            screen: setting.screen
            current: setting.style
            field: "sortType"
            withIcon: true
            options: [{ value: "none", label: L10n.defaultText, icon: "sort" },
                      { value: "delay", label: L10n.delay, icon: "network_ping" },
                      { value: "name", label: L10n.name, icon: "sort_by_alpha" }]
        }
        ListHeader { width: parent.width; title: L10n.layout }
        OptionRow {
            width: setting.width
            screen: setting.screen
            current: setting.style
            field: "layout"
            options: [{ value: "loose", label: L10n.loose }, { value: "standard", label: L10n.standard },
                      { value: "tight", label: L10n.tight }]
        }
        ListHeader { width: parent.width; title: L10n.size }
        OptionRow {
            width: setting.width
            screen: setting.screen
            current: setting.style
            field: "cardType"
            options: [{ value: "expand", label: setting.label("expand") }, { value: "shrink", label: setting.label("shrink") },
                      { value: "min", label: setting.label("min") }]
        }
        Item {
            objectName: "iconStyleSection"
            visible: setting.style.type === "list"
            width: parent.width
            height: visible ? iconColumn.height : 0
            Column {
                id: iconColumn
                width: parent.width
                ListHeader { width: parent.width; title: L10n.iconStyle }
                OptionRow {
                    width: setting.width
                    screen: setting.screen
                    current: setting.style
                    field: "iconStyle"
                    options: [{ value: "none", label: L10n.none }, { value: "standard", label: L10n.standard },
                              { value: "icon", label: L10n.onlyIcon }]
                }
            }
        }
    }
}
