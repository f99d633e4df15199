#pragma once

#include "controller/screen_host.h"

// Dialogs and notices of code without a screen, shown by the windowed application: a dialog
// request opens the Orvane.Shell component of its name on the root navigator; notices go to the
// status notices; addresses open with the system's handler.
class WindowedScreenHost final : public ScreenHost
{
public:
    bool hasMountedContext() const override;
    QCoro::Task<std::optional<QVariant>> showCommonDialog(CommonDialogRequest request) override;
    void showNotifier(const std::string &text, const QVariant &actionState) override;
    void launchUrl(const std::string &url) override;
    void popToRoot() override;

    // The page of a dialog component, or empty when the shell has none of that name.
    static QString dialogSource(const QString &component);
};
