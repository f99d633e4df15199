#pragma once

#include <QVariant>

#include <string>
#include <vector>

#include "controller/global_state.h"
#include "controller/screen_host.h"
#include "screen_services/screen_services.h"

// Answers every question with the queued answers (true when none is queued) and records them.
class AnsweringScreenHost final : public ScreenHost
{
public:
    bool hasMountedContext() const override { return true; }
    QCoro::Task<std::optional<QVariant>> showCommonDialog(CommonDialogRequest request) override
    {
        questions.push_back(request.properties.value(QStringLiteral("message")).toString().toStdString());
        bool answer = true;
        if (!answers.empty()) {
            answer = answers.front();
            answers.erase(answers.begin());
        }
        co_return QVariant(answer);
    }
    void showNotifier(const std::string &text, const QVariant &) override { notices.push_back(text); }
    void launchUrl(const std::string &) override {}

    std::vector<bool> answers;
    std::vector<std::string> questions;
    std::vector<std::string> notices;
};


// The screens' services every view-model built meanwhile takes, asking and telling on the given
// host through a global state of their own, as the running program's do (for logic a test builds
// without the application services).
class ScopedScreenDialogs
{
public:
    explicit ScopedScreenDialogs(ScreenHost &host)
    {
        global.setScreenHost(&host);
        ScreenServices services;
        services.askThrough(global);
        ScreenServices::install(services);
    }
    ~ScopedScreenDialogs() { ScreenServices::install(std::nullopt); }
    ScopedScreenDialogs(const ScopedScreenDialogs &) = delete;
    ScopedScreenDialogs &operator=(const ScopedScreenDialogs &) = delete;

    GlobalState global;
};
