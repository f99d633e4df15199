// The layout of the sign-up and reset input pages: the app bar, then a column with the title, the
// subtitle, the input box with its optional error line, the primary and the optional secondary
// button. Buttons are never disabled; the page tests the input when pressed.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets
import Orvane.CloudKit

Rectangle {
    id: frame

    property string title: ""
    property string subtitle: ""
    property string errorText: ""
    property bool showError: false
    property string primaryText: ""
    property string secondaryText: ""
    property alias box: box
    property alias text: box.text

    signal primaryClicked()
    signal secondaryClicked()

    color: Theme.surface

    // The next step of a flow, which the flow names.
    function openPage(name, properties) {
        frame.BaseNavigator.push(Routes.url(name), properties || {}, null);
    }
    function returnToFirst() {
        const navigator = frame.BaseNavigator.navigator;
        if (navigator)
            navigator.popToRoot();
    }

    MouseArea {
        anchors.fill: parent
        onClicked: frame.forceActiveFocus()
    }

    CloudAppBar {
        id: bar
        width: parent.width
    }

    Flickable {
        id: scroller
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.height + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: Math.min(480, scroller.width - 48)
            x: (scroller.width - width) / 2
            topPadding: Theme.tokens.spaceMd

            Text {
                objectName: "cloudAuthTitle"
                textFormat: Text.PlainText
                width: parent.width
                wrapMode: Text.Wrap
                text: frame.title
                color: Theme.onSurface
                font.family: Theme.titleLarge.family
                font.pixelSize: CloudType.heading
                font.weight: Font.Medium
            }
            Item { width: 1; height: 8 }
            Text {
                objectName: "cloudAuthSubtitle"
                textFormat: Text.PlainText
                width: parent.width
                wrapMode: Text.Wrap
                text: frame.subtitle
                color: Theme.onSurface
                font.family: Theme.bodyMedium.family
                font.pixelSize: CloudType.note
            }
            Item { width: 1; height: 24 }
            CloudInputBox {
                id: box
                objectName: "cloudAuthInput"
                width: parent.width
                invalid: frame.showError
            }
            Item { width: 1; height: frame.showError ? 8 : 0 }
            Text {
                objectName: "cloudAuthError"
                textFormat: Text.PlainText
                visible: frame.showError
                width: parent.width
                wrapMode: Text.Wrap
                text: frame.errorText
                color: Theme.error
                font.family: Theme.bodySmall.family
                font.pixelSize: Theme.labelSmall.pixelSize
            }
            Item { width: 1; height: 32 }
            CloudGradientButton {
                objectName: "cloudAuthPrimary"
                width: parent.width
                height: 50
                text: frame.primaryText
                onClicked: frame.primaryClicked()
            }
            Item { width: 1; height: frame.secondaryText.length > 0 ? 16 : 0 }
            OutlinedButton {
                objectName: "cloudAuthSecondary"
                visible: frame.secondaryText.length > 0
                width: parent.width
                height: 50
                text: frame.secondaryText
                onClicked: frame.secondaryClicked()
            }
        }
    }
}
