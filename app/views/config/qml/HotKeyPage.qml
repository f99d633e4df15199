pragma ComponentBehavior: Bound
// The global hot keys: one row per action with its binding; a tap opens the recorder.
import QtQuick

import Orvane.L10n
import Orvane.Widgets
import Orvane.Config

BaseScaffold {
    id: pageRoot
    objectName: "HotKeyView"
    title: L10n.hotkeyManagement

    function openRecorder(action) {
        pageRoot.BaseNavigator.openDialog(Routes.url("HotKeyRecorder"), { action: action }, result => {
            if (result === "invalid")
                pageRoot.tell(L10n.inputCorrectHotkey)
            else if (result === "conflict")
                pageRoot.tell(L10n.hotkeyConflict)
        })
    }
    // A message after the recorder has closed.
    function tell(message) {
        pageRoot.BaseNavigator.openDialog(Routes.url("ConfirmDialog"), {
            title: L10n.tip, message: message, confirmText: L10n.confirm, cancelText: L10n.cancel
        }, answer => {})
    }

    Flickable {
        id: list
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: list.width
            Repeater {
                model: ["start", "view", "mode", "proxy", "tun"]
                delegate: ListItem {
                    id: row
                    required property string modelData
                    objectName: "hotKeyRow_" + modelData
                    width: column.width
                    title: { L10n.localeName; return binding.title }
                    subtitle: binding.bindingText
                    onTapped: pageRoot.openRecorder(modelData)
                    HotKeyRowViewModel { id: binding; action: row.modelData }
                }
            }
        }
    }
}
