// The Visual C++ runtime seems missing: download it, or try to start all the same.
import QtQuick
import QtQuick.Layouts
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

Rectangle {
    id: page
    // Fixed texts: shown before the catalogs are loaded, so they are the product's own texts.
    readonly property string titleText: FixedTexts.vcRedistTitle
    readonly property string messageText: FixedTexts.vcRedistMessage
    readonly property string downloadText: FixedTexts.vcRedistDownload
    readonly property string continueText: FixedTexts.vcRedistContinue
    objectName: "VcRedistPromptPage"
    color: Theme.surface

    signal download()
    signal skip()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.tokens.spaceXxl
        spacing: Theme.tokens.spaceXl

        Item { Layout.fillHeight: true }
        Icon {
            objectName: "promptIcon"
            Layout.alignment: Qt.AlignHCenter
            name: "install_desktop"
            color: Theme.primary
            size: 48
        }
        Text {
            objectName: "promptTitle"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: page.titleText
            color: Theme.onSurface
            font: Theme.titleLarge.font
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "promptBody"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            Layout.alignment: Qt.AlignHCenter
            horizontalAlignment: Text.AlignHCenter
            text: page.messageText
            color: Theme.onSurfaceVariant
            font: Theme.bodyMedium.font
            wrapMode: Text.Wrap
        }
        Item { Layout.fillHeight: true }
        FilledButton {
            objectName: "downloadButton"
            Layout.fillWidth: true
            iconName: "download"
            text: page.downloadText
            onClicked: page.download()
        }
        TextButton {
            objectName: "skipButton"
            Layout.alignment: Qt.AlignHCenter
            text: page.continueText
            onClicked: page.skip()
        }
    }
}
