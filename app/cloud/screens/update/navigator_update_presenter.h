#pragma once

#include <functional>

#include <QQuickItem>

#include "cloud/cloud_version_update.h"

// The update offers on a navigator of the window: the dialog as a modal dialog (not dismissible
// when forced) and the download page as a pushed page.
class NavigatorUpdatePresenter final : public CloudVersionUpdatePresenter
{
public:
    static constexpr const char *kDialogUrl = "qrc:/Orvane/Update/CloudVersionUpdateDialog.qml";
    static constexpr const char *kPageUrl = "qrc:/Orvane/Update/UpdateDownloadPage.qml";

    explicit NavigatorUpdatePresenter(std::function<QQuickItem *()> navigator) : m_navigator(std::move(navigator)) {}

    bool hasContext() override;
    QCoro::Task<bool> showDialog(UpdateDialogArgs args) override;
    QCoro::Task<void> openDownloadPage(UpdateDownloadPageArgs args) override;

private:
    std::function<QQuickItem *()> m_navigator;
};
