#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

// A modal dialog shown from code without a screen of its own (the controller, core events).
// `component` names the dialog's content for the screens; `properties` feed it.
struct CommonDialogRequest
{
    QString component;
    QVariantMap properties;
    bool dismissible = true;
    bool filter = true;
};

// What the root application offers to code outside the screens. The screens implement it; until
// one is attached, dialogs and notices show nothing.
class ScreenHost
{
public:
    virtual ~ScreenHost() = default;

    // False while no mounted screen can show anything (for example while the window's tree is
    // rebuilt).
    virtual bool hasMountedContext() const = 0;
    // The value the dialog closed with; none when it was dismissed by its barrier.
    virtual QCoro::Task<std::optional<QVariant>> showCommonDialog(CommonDialogRequest request) = 0;
    // Queues a three-second notice.
    virtual void showNotifier(const std::string &text, const QVariant &actionState) = 0;
    // Opens an address with the system's handler.
    virtual void launchUrl(const std::string &url) = 0;
    // Pops the root navigator until its first route is on top; a host without routes has
    // nothing to close.
    virtual void popToRoot() {}
};
