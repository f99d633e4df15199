// The edit page in its sheet.
import QtQuick
import Orvane.Widgets
import Orvane.L10n
import Orvane.Profiles

AdaptiveSheetScaffold {
    id: sheet
    objectName: "EditProfileSheet"
    property string profileId
    title: L10n.edit + L10n.profile
    implicitWidth: 360
    function handleBack() { return view.handleBack() }
    EditProfileView {
        id: view
        anchors.fill: parent
        profileId: sheet.profileId
    }
}
