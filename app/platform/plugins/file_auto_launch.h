#pragma once

#include <QString>

#include "auto_launch.h"

// Launch at login through a desktop entry in the user's autostart folder (freedesktop.org
// autostart), which is how this machine's sessions start programs at login.
class FileAutoLaunch final : public AutoLaunch
{
public:
    // entryPath: the desktop entry; executable: what the entry starts.
    FileAutoLaunch(QString entryPath, QString executable);

    // The entry "orvane.desktop" in $XDG_CONFIG_HOME/autostart (~/.config/autostart) starting
    // the running host.
    static QString defaultEntryPath();
    // The Exec= value starting `executable`: quoted as one argument, escaped by the Desktop Entry
    // rules (quoting rules first, then the string-value rules, and % doubled for field codes).
    static QString execValue(const QString &executable);

    // On when the entry exists and its Exec= line starts exactly this executable.
    QCoro::Task<bool> isEnabled() override;
    QCoro::Task<bool> enable() override;
    QCoro::Task<bool> disable() override;

private:
    QString m_entryPath;
    QString m_executable;
};
