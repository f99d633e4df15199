#pragma once

#include <QString>

#include "cloud/screens/web_view_window.h"

// The web-view window as a process of its own (orvane-webview, built with Qt WebEngine when the
// build machine has it): the application never links the browser engine, and a crash of the page
// cannot take the application with it. The process speaks lines on its standard streams:
//   out: "ready", "request <address>", "closed"     in: "load <address>", "close"
class WebViewProcessPlugin final : public WebViewWindowPlugin
{
public:
    // The program; empty means no window program exists.
    explicit WebViewProcessPlugin(QString program) : m_program(std::move(program)) {}

    // ORVANE_WEBVIEW_PROGRAM when set, else orvane-webview beside the running program when it
    // exists, else empty.
    static QString defaultProgram();
    const QString &program() const { return m_program; }

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<std::shared_ptr<WebViewHandle>> create(WebViewWindowSettings settings) override;

    // How long a window may take to report that its page engine runs.
    static constexpr int kStartTimeoutMs = 30'000;

private:
    QString m_program;
};
