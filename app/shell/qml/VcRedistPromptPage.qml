// The Visual C++ runtime seems missing: download it, or try to start all the same.
import QtQuick
import QtQuick.Layouts
import Orvane.Theme
import Orvane.Controls

Rectangle {
    id: page
    // Fixed texts: shown before the catalogs are loaded, so they are the product's own texts.
    readonly property string titleText: "需要 Visual C++ 運行庫"
    readonly property string messageText: "未检测到 Microsoft Visual C++ 2015–2022 x64 可再发行组件（或注册信息不完整）。请下载并安装后再启动本程序；若已安装仍显示此页，可选择略过并尝试继续。"
    readonly property string downloadText: "下載官方安裝套件"
    readonly property string continueText: "仍要嘗試啟動"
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
