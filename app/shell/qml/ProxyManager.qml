// The system-proxy manager's place in the stack. Its work (setting and clearing the system proxy
// with proxying and the switch) is done by the application services from their start, so a
// run without screens keeps the system proxy in step too.
import QtQuick

Manager {
    objectName: "ProxyManager"
}
