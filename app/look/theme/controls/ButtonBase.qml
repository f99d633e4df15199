// The shape every button shares: a rounded container, a label and a state layer. The kinds
// (filled, tonal, text, outlined) only choose the colours. An `iconName` puts that Material icon
// (18 px, grows with the text scale) before the label. A compact button (filled kinds below a
// CommonMinFilledButtonTheme) is 32 high, at least 56 wide, with 8 px of padding across.
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.Button {
    id: control
    // A screen reader's press does what a click does (the template's own press action did nothing).
    Accessible.onPressAction: if (control.enabled) control.clicked()
    // Enter and Return press it as Space does.
    Keys.onReturnPressed: event => { if (control.enabled && !event.isAutoRepeat) control.clicked() }
    Keys.onEnterPressed: event => { if (control.enabled && !event.isAutoRepeat) control.clicked() }

    property color containerColor: "transparent"
    property color contentColor: Theme.primary
    property color borderColor: "transparent"
    property real radius: height / 2
    property bool compact: false
    property string iconName: ""
    // Disabled buttons: container on-surface at 12 %, content at 38 % (Material 3).
    readonly property color effectiveContent: enabled ? contentColor : Theme.withAlpha(Theme.onSurface, 0.38)

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: compact ? Theme.tokens.spaceMd : Theme.tokens.spaceXxl
    rightPadding: compact ? Theme.tokens.spaceMd : Theme.tokens.spaceXxl
    topPadding: compact ? 0 : Theme.tokens.spaceMdLg
    bottomPadding: compact ? 0 : Theme.tokens.spaceMdLg
    spacing: Theme.tokens.spaceMd
    font: Theme.labelLarge.font

    contentItem: Text {
        objectName: "label"
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        color: control.effectiveContent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        lineHeight: Theme.labelLarge.lineHeight
        lineHeightMode: Text.FixedHeight
        leftPadding: control.iconName !== "" ? leadingIcon.width + control.spacing : 0
    }
    Icon {
        id: leadingIcon
        visible: control.iconName !== ""
        // Just before the centred label (the label's left padding makes room for it).
        x: control.leftPadding + Math.max(0, (control.availableWidth - control.implicitContentWidth) / 2)
        y: control.topPadding + (control.availableHeight - height) / 2
        name: control.iconName
        size: Theme.tokens.iconSizeMd * Theme.textScale
        color: control.effectiveContent
    }

    background: Rectangle {
        objectName: "background"
        implicitWidth: control.compact ? 56 : 64
        implicitHeight: control.compact ? Theme.tokens.controlHeightCompact : Theme.tokens.controlHeightSmall
        radius: control.radius
        color: control.enabled || control.containerColor.a === 0 ? control.containerColor
                                                                  : Theme.withAlpha(Theme.onSurface, 0.12)
        border.width: control.borderColor.a > 0 ? 1 : 0
        border.color: control.enabled ? control.borderColor : Theme.withAlpha(Theme.onSurface, 0.12)

        StateLayer {
            anchors.fill: parent
            radius: parent.radius
            tint: control.contentColor
            hovered: control.hovered
            pressed: control.down
            focused: control.visualFocus
        }
    }
}
