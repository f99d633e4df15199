// A Material 3 text field with a floating label; `filled` chooses the filled look (container
// and bottom indicator) over the outlined one.
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.TextField {
    id: control

    property string label: ""
    property bool filled: false
    readonly property bool floating: activeFocus || text.length > 0 || preeditText.length > 0

    implicitWidth: Math.max(200, implicitBackgroundWidth + leftInset + rightInset)
    implicitHeight: 56
    leftPadding: 16
    rightPadding: 16
    topPadding: filled && label.length > 0 ? 24 : 16
    bottomPadding: filled && label.length > 0 ? 8 : 16
    font: Theme.bodyLarge.font
    color: enabled ? Theme.onSurface : Theme.withAlpha(Theme.onSurface, 0.38)
    selectionColor: Theme.tokens.selection
    selectedTextColor: Theme.onSurface
    // The hint shows only while the label floats out of its way.
    placeholderTextColor: floating || label.length === 0 ? Theme.tokens.inputHint.color : "transparent"
    verticalAlignment: TextInput.AlignVCenter

    background: TextFieldFrame {
        filled: control.filled
        focused: control.activeFocus
        hovered: control.hovered
        floating: control.floating
        label: control.label
        labelX: control.leftPadding
    }
}
