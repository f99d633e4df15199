// The single-line input of the cloud pages: a box 55 high with corner radius 10, filled with
// pageHeaderSurface, a 1 px border (error colour while `invalid`), the hint in the hint colour and
// an optional end icon in a 48 by 48 tap area.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.CloudKit

Rectangle {
    id: box
    objectName: "CloudInputBox"

    property alias text: input.text
    property alias input: input
    property string hint: ""
    property bool invalid: false
    property bool obscured: false
    // "" (none), or an image of the kit with its size.
    property string endIcon: ""
    // What the end icon does, in words: its name for a screen reader.
    property string endIconName: ""
    property real endIconSize: 16
    property int inputHints: Qt.ImhNone
    // Rewrites every edit (a filter); returns the text to keep.
    property var filter: null

    signal endIconClicked()
    signal edited()

    implicitHeight: 55
    height: 55
    radius: 10
    color: CloudColors.pageHeaderSurface
    border.width: 1
    border.color: invalid ? Theme.error : Theme.outline

    TextInput {
        id: input
        objectName: "input"
        anchors.left: parent.left
        anchors.leftMargin: Theme.tokens.spaceXl
        anchors.right: endButton.visible ? endButton.left : parent.right
        anchors.rightMargin: endButton.visible ? 0 : 16
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        color: Theme.onSurface
        selectionColor: Theme.withAlpha(Theme.primary, 0.4)
        font.family: Theme.bodyMedium.family
        font.pixelSize: Theme.bodyMedium.pixelSize
        echoMode: box.obscured ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        inputMethodHints: box.inputHints
        selectByMouse: true
        activeFocusOnTab: true
        Accessible.name: box.hint
        property bool filtering: false
        onTextEdited: {
            if (typeof box.filter === "function" && !filtering) {
                filtering = true;
                const kept = box.filter(text);
                if (kept !== text)
                    text = kept;
                filtering = false;
            }
            box.edited();
        }

        Text {
            objectName: "hint"
            textFormat: Text.PlainText
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text.length === 0
            text: box.hint
            color: Theme.withAlpha(Theme.onSurfaceVariant, 0.85)
            font: input.font
            elide: Text.ElideRight
        }
    }

    PressArea {
        id: endButton
        objectName: "endIcon"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        visible: box.endIcon.length > 0
        radius: box.radius
        text: box.endIconName
        onClicked: box.endIconClicked()
        CloudThemeAsset {
            anchors.centerIn: parent
            width: box.endIconSize
            height: box.endIconSize
            assetPath: box.endIcon
        }
    }
}
