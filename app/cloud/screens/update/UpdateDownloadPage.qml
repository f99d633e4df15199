// The update page: the offered and the running version, the release notes, the Windows address
// and the other platforms' ones, and the download of the installer with its progress, speed and
// cancellation. The download belongs to the process (UpdateDownload): closing the page does not
// stop it, and a page opened later shows it.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets
import Orvane.CloudKit
import Orvane.Update
import Orvane.L10n

Rectangle {
    id: page
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string remoteVersionLabel: FixedTexts.updateRemoteVersionLabel
    readonly property string localVersionLabel: FixedTexts.updateLocalVersionLabel
    readonly property string notesTitle: FixedTexts.updateNotesTitle
    readonly property string addressTitle: FixedTexts.updateAddressTitle
    readonly property string otherAddressTitle: FixedTexts.updateOtherAddressTitle
    readonly property string confirmTitle: FixedTexts.updateConfirmTitle
    readonly property string confirmMessage: FixedTexts.updateConfirmMessage
    readonly property string cancelText: FixedTexts.cancelButton
    readonly property string continueText: FixedTexts.updateContinue
    readonly property string forcedTitle: FixedTexts.updateForcedTitle
    readonly property string updateTitle: FixedTexts.updateTitle
    readonly property string forcedMessage: FixedTexts.updateForcedMessage
    readonly property string latestText: FixedTexts.updateLatest
    readonly property string newVersionLabel: FixedTexts.updateNewVersionLabel
    readonly property string latestNotesText: FixedTexts.updateLatestNotes
    readonly property string noNotesText: FixedTexts.updateNoNotes
    readonly property string downloadTip: FixedTexts.updateDownloadTip
    readonly property string noAddressTip: FixedTexts.updateNoAddressTip
    readonly property string packageLabel: FixedTexts.updatePackageLabel
    readonly property string cancelDownloadText: FixedTexts.updateCancelDownload
    readonly property string onlineUpgradeText: FixedTexts.updateOnlineUpgrade
    // Fixed texts: technical names, the same in every language.
    readonly property string windowsLabel: "Windows"
    objectName: "UpdateDownloadPage"

    property string latestVersion: ""
    property string currentVersion: ""
    property var releaseNotes: []
    property string downloadUrl: ""
    // [{label, address}] in order.
    property var otherPlatformUrls: []
    property bool alreadyLatest: false
    property bool forced: false

    readonly property string address: downloadUrl.trim()
    readonly property bool upToDate: UpdateDownload.upToDate(currentVersion, latestVersion)
    readonly property bool thisDownloading: UpdateDownload.downloading && UpdateDownload.activeUrl === address
    // The other platforms' non-blank addresses, each with what its entry needs of the page.
    readonly property var otherEntries: otherPlatformUrls.filter(e => String(e.address).trim().length > 0).map(e => ({
        label: e.label, address: String(e.address).trim(), withDownload: !page.upToDate, owner: page
    }))

    color: Theme.surface

    // A forced page cannot be left.
    function handleBack() {
        if (page.forced)
            return true;
        page.BaseNavigator.pop(undefined);
        return true;
    }
    function confirmAndDownloadInstall(label, target) {
        if (UpdateDownload.downloading) {
            UpdateDownload.showBusy(page);
            return;
        }
        page.BaseNavigator.openDialog(confirmDialog, {
            title: page.confirmTitle, message: page.confirmMessage, cancelText: page.cancelText,
            confirmText: page.continueText
        }, function (yes) {
            if (yes === true)
                UpdateDownload.downloadAndInstall(page, label, target);
        }, {dismissible: true});
    }

    Connections {
        target: UpdateDownload
        function onSavedWithoutStart(context, path) {
            if (context === page)
                page.BaseNavigator.openDialog(savedDialog, {path: path}, null, {dismissible: true});
        }
    }

    // Header: back (not when forced) and the centred title.
    Item {
        id: header
        width: parent.width
        height: 56
        IconButton {
            objectName: "updateBack"
            visible: !page.forced
            text: L10n.back
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            onClicked: page.BaseNavigator.pop(undefined)
            CloudThemeAsset {
                anchors.centerIn: parent
                width: 22
                height: 22
                assetPath: "icon_back.png"
                tintLight: true
                tintDark: true
            }
        }
        Text {
            objectName: "updateTitle"
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: page.forced ? page.forcedTitle : page.updateTitle
            color: Theme.onSurface
            font: Theme.titleLarge.font
        }
    }

    Flickable {
        id: scroller
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomBar.top
        contentWidth: width
        contentHeight: content.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: Math.min(720, scroller.width - 40)
            x: (scroller.width - width) / 2
            spacing: Theme.tokens.spaceLg

            Text {
                objectName: "updateHeadline"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                width: parent.width
                wrapMode: Text.Wrap
                text: page.forced ? page.forcedMessage
                                  : (page.alreadyLatest ? page.latestText : page.newVersionLabel + page.latestVersion)
                color: Theme.onSurface
                font.family: Theme.headlineSmall.family
                font.pixelSize: Theme.headlineSmall.pixelSize
                font.bold: true
            }
            Rectangle {
                width: parent.width
                height: versionBox.implicitHeight + 24
                radius: Theme.tokens.radiusMd
                color: Theme.surfaceContainerHigh
                Text {
                    id: versionBox
                    objectName: "updateVersions"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    x: 12
                    width: parent.width - 24
                    wrapMode: Text.Wrap
                    text: page.remoteVersionLabel + page.latestVersion + page.localVersionLabel + page.currentVersion
                    color: Theme.onSurfaceVariant
                    font: Theme.bodyMedium.font
                }
            }
            Text {
                textFormat: Text.PlainText
                text: page.notesTitle
                color: Theme.onSurface
                font: Theme.titleMedium.font
            }
            Repeater {
                model: page.releaseNotes.length > 0 ? page.releaseNotes.map(line => "• " + line)
                                                    : [page.alreadyLatest ? page.latestNotesText : page.noNotesText]
                Text {
                    textFormat: Text.PlainText
                    required property string modelData
                    objectName: "updateNote"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    width: parent ? parent.width : 0
                    wrapMode: Text.Wrap
                    text: modelData
                    color: Theme.onSurfaceVariant
                    font: Theme.bodyMedium.font
                }
            }
            Text {
                textFormat: Text.PlainText
                text: page.addressTitle
                color: Theme.onSurface
                font: Theme.titleMedium.font
            }
            UpdateAddressEntry {
                objectName: "updateEntry_Windows"
                width: parent.width
                context: page
                onDownloadRequested: (label, target) => page.confirmAndDownloadInstall(label, target)
                label: page.windowsLabel
                address: page.address
                highlighted: true
                withDownload: !page.upToDate
            }
            Text {
                textFormat: Text.PlainText
                visible: page.otherEntries.length > 0
                text: page.otherAddressTitle
                color: Theme.onSurface
                font: Theme.titleMedium.font
            }
            Repeater {
                model: page.otherEntries
                UpdateAddressEntry {
                    required property var modelData
                    objectName: "updateEntry_" + modelData.label
                    width: parent ? parent.width : 0
                    context: modelData.owner
                    onDownloadRequested: (label, target) => modelData.owner.confirmAndDownloadInstall(label, target)
                    label: modelData.label
                    address: modelData.address
                    withDownload: modelData.withDownload
                }
            }
            Text {
                objectName: "updateTip"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                width: parent.width
                wrapMode: Text.Wrap
                text: page.address.length > 0 ? page.downloadTip
                                              : page.noAddressTip
                color: Theme.onSurfaceVariant
                font: Theme.bodySmall.font
            }
        }
    }

    // Fixed below the scrolling content.
    Column {
        id: bottomBar
        objectName: "updateBottomBar"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(720, parent.width - 40)
        bottomPadding: visible ? 16 : 0
        topPadding: visible ? 8 : 0
        spacing: Theme.tokens.spaceMd
        visible: UpdateDownload.downloading || !page.upToDate

        Item {
            visible: UpdateDownload.downloading
            width: parent.width
            height: progressLine.implicitHeight
            Text {
                id: progressLine
                objectName: "updateProgressLine"
                textFormat: Text.PlainText
                text: (UpdateDownload.activeLabel.length > 0 ? UpdateDownload.activeLabel : page.packageLabel) + " "
                      + Math.round(UpdateDownload.progress * 100) + "%"
                color: Theme.onSurface
                font: Theme.bodyMedium.font
            }
            Text {
                objectName: "updateSpeed"
                textFormat: Text.PlainText
                anchors.right: parent.right
                text: UpdateDownload.speedLabel
                color: Theme.primary
                font.family: Theme.bodyMedium.family
                font.pixelSize: Theme.bodyMedium.pixelSize
                font.bold: true
            }
        }
        LinearProgress {
            objectName: "updateProgressBar"
            visible: UpdateDownload.downloading
            width: parent.width
            height: 7
            indeterminate: UpdateDownload.progress <= 0
            value: UpdateDownload.progress
        }
        FilledButton {
            objectName: "updateMainButton"
            visible: !page.upToDate
            width: parent.width
            height: 48
            text: page.thisDownloading ? page.cancelDownloadText : page.onlineUpgradeText
            enabled: page.address.length > 0 && (page.thisDownloading || !UpdateDownload.downloading)
            onClicked: {
                if (page.thisDownloading)
                    UpdateDownload.cancelDownload();
                else
                    page.confirmAndDownloadInstall(page.windowsLabel, page.address);
            }
        }
    }

    Component {
        id: confirmDialog
        ConfirmDialog {}
    }
    Component {
        id: savedDialog
        CommonDialog {
            id: saved
            objectName: "updateSavedDialog"
            // Fixed texts: the product's own Chinese texts, shown as they are in every language.
            readonly property string savedLabel: FixedTexts.updateSavedLabel
            readonly property string okText: FixedTexts.updateSavedOk
            readonly property string savedTitle: FixedTexts.updateSavedTitle
            property string path: ""
            title: saved.savedTitle
            TextEdit {
                objectName: "updateSavedPath"
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                text: saved.savedLabel + saved.path
                color: Theme.onSurfaceVariant
                font: Theme.bodyMedium.font
            }
            actions: [
                TextButton {
                    text: saved.okText
                    onClicked: BaseNavigator.pop(undefined)
                }
            ]
        }
    }
}
