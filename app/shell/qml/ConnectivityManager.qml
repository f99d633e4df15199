// Reports the computer's connectivity changes to the root application: the local address is
// refreshed, and the public address checked again unless a VPN came or went.
import QtQuick
import Orvane.Shell

Manager {
    objectName: "ConnectivityManager"
    DesktopManager {
        kind: DesktopManager.Connectivity
    }
}
