// Three ways to add a profile: a QR code in a picture, a file, or an address. The controller
// downloads, checks and stores it, closes the sheet and shows the profiles.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.L10n
import Orvane.Profiles
import Orvane.Controls

Column {
    id: view
    objectName: "AddProfileView"

    function urlError(text) {
        if (text === null || text === undefined || text.length === 0)
            return L10n.emptyTip("").trim()
        if (!adder.isUrl(text))
            return L10n.urlTip("").trim()
        return ""
    }
    function toAdd() {
        view.BaseNavigator.openDialog(Routes.url("InputDialog"), {
            title: L10n.importFromURL,
            value: "",
            labelText: L10n.url,
            validationMode: "onUnfocus",
            validator: t => view.urlError(t)
        }, url => {
            if (url !== null && url !== undefined)
                adder.addFromUrl(url)
        })
    }

    AddProfileViewModel { id: adder }

    ListItem {
        objectName: "qrcodeRow"
        width: view.width
        title: L10n.qrcode
        subtitle: L10n.qrcodeDesc
        leading: Component { Icon { name: "qr_code" } }
        onTapped: adder.addFromQrCode()
    }
    ListItem {
        objectName: "fileRow"
        width: view.width
        title: L10n.file
        subtitle: L10n.fileDesc
        leading: Component { Icon { name: "upload_file" } }
        onTapped: adder.addFromFile()
    }
    ListItem {
        objectName: "urlRow"
        width: view.width
        title: L10n.url
        subtitle: L10n.urlDesc
        leading: Component { Icon { name: "cloud_download" } }
        onTapped: view.toAdd()
    }
}
