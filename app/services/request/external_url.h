#pragma once

#include <QString>
#include <QUrl>

// Addresses handed to the system to open (browser links from announcements, payment pages,
// support links, the installer page) come from outside: only http and https with a host may go
// through, never file:, javascript:, custom schemes or bare paths that start programs.
namespace ExternalUrl {

bool isOpenable(const QUrl &url);
// Opens the address with the system's handler when it is openable; false otherwise.
bool open(const QString &url);

} // namespace ExternalUrl
