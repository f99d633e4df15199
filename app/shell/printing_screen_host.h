#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controller/screen_host.h"

// The screen host of a run without screens: every dialog and notice becomes one printed line.
// Dialogs close at once as if dismissed, so nothing waits for an answer nobody can give.
class PrintingScreenHost final : public ScreenHost
{
public:
    using Sink = std::function<void(const std::string &line)>;

    explicit PrintingScreenHost(Sink sink) : m_sink(std::move(sink)) {}

    bool hasMountedContext() const override { return true; }
    QCoro::Task<std::optional<QVariant>> showCommonDialog(CommonDialogRequest request) override;
    void showNotifier(const std::string &text, const QVariant &actionState) override;
    // Nothing is opened: the address (shown without its token) is printed for the user.
    void launchUrl(const std::string &url) override;

    // The printed form of a dialog: "dialog: <title>: <message>", one line per message of a list.
    static std::vector<std::string> dialogLines(const CommonDialogRequest &request);

private:
    Sink m_sink;
};
