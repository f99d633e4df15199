// One download address of the update page: the platform chip, copy, open and (unless the page is
// up to date) download or, for the address being downloaded, cancel; the address below.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.CloudKit
import Orvane.Update
import Orvane.L10n

Rectangle {
    id: entry
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string copyText: FixedTexts.updateCopyAddress
    readonly property string openText: FixedTexts.updateOpenLink
    readonly property string copiedSuffix: FixedTexts.updateCopiedSuffix
    readonly property string cancelDownloadText: FixedTexts.updateCancelDownload
    readonly property string downloadInstallText: FixedTexts.updateDownloadInstall
    readonly property string noAddressText: FixedTexts.updateNoAddress

    // The page object: the context of the notices.
    property QtObject context: null
    property string label: ""
    property string address: ""
    property bool highlighted: false
    property bool withDownload: false
    signal downloadRequested(string label, string address)

    readonly property bool downloadingThis: UpdateDownload.downloading && UpdateDownload.activeUrl === address

    implicitHeight: column.implicitHeight + 20
    radius: Theme.tokens.radiusMd
    color: highlighted ? Theme.primaryContainer : Theme.surfaceContainer

    Column {
        id: column
        x: 12
        y: 10
        width: parent.width - 24
        spacing: Theme.tokens.spaceSm
        Row {
            spacing: Theme.tokens.spaceXs
            width: parent.width
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: chip.implicitWidth + 16
                height: chip.implicitHeight + 8
                radius: height / 2
                color: Theme.secondaryContainer
                Text {
                    id: chip
                    objectName: "entryLabel"
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: entry.label
                    color: Theme.onSecondaryContainer
                    font: Theme.labelMedium.font
                }
            }
            Item {
                width: parent.width - 8 - (chip.implicitWidth + 16) - copy.width - open.width - (download.visible ? download.width : 0) - 16
                height: 1
            }
            IconButton {
                id: copy
                objectName: "entryCopy"
                text: entry.copyText
                enabled: entry.address.length > 0
                ToolTip {
                    visible: copy.hovered
                    text: entry.copyText
                }
                onClicked: UpdateDownload.copyText(entry.context, entry.label + entry.copiedSuffix, entry.address)
                CloudIcon { anchors.centerIn: parent; width: 20; height: 20; name: "content_copy"; color: copy.iconColor }
            }
            IconButton {
                id: open
                objectName: "entryOpen"
                text: entry.openText
                enabled: entry.address.length > 0
                ToolTip {
                    visible: open.hovered
                    text: entry.openText
                }
                onClicked: UpdateDownload.openDownloadUrl(entry.context, entry.label, entry.address)
                CloudIcon { anchors.centerIn: parent; width: 20; height: 20; name: "open_in_new"; color: open.iconColor }
            }
            IconButton {
                id: download
                objectName: "entryDownload"
                text: entry.downloadingThis ? entry.cancelDownloadText : entry.downloadInstallText
                visible: entry.withDownload
                enabled: entry.downloadingThis || (entry.address.length > 0 && !UpdateDownload.downloading)
                ToolTip {
                    visible: download.hovered
                    text: entry.downloadingThis ? entry.cancelDownloadText : entry.downloadInstallText
                }
                onClicked: {
                    if (entry.downloadingThis)
                        UpdateDownload.cancelDownload();
                    else
                        entry.downloadRequested(entry.label, entry.address);
                }
                CloudIcon {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    name: entry.downloadingThis ? "stop" : "download"
                    color: download.iconColor
                }
            }
        }
        TextEdit {
            objectName: "entryAddress"
            width: parent.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            text: entry.address.length > 0 ? entry.address : entry.noAddressText
            color: Theme.onSurfaceVariant
            font: Theme.bodySmall.font
        }
    }
}
