/*
 * Shows the update dialog and the download page through a navigator that is looked up on each
 * call, so no pointer to it is kept between calls.
 */
#include "navigator_update_presenter.h"

#include "common/app_error.h"
#include "widgets/qml/base_navigator.h"

bool NavigatorUpdatePresenter::hasContext()
{
    // False for an unset function, a null item, and an item that is not a BaseNavigator.
    return qobject_cast<BaseNavigator *>(m_navigator ? m_navigator() : nullptr) != nullptr;
}

QCoro::Task<bool> NavigatorUpdatePresenter::showDialog(UpdateDialogArgs args)
{
    auto *navigator = qobject_cast<BaseNavigator *>(m_navigator());
    // The dialog has to return an answer, so a missing navigator is an error here;
    // openDownloadPage has none to give and just returns.
    if (!navigator)
        throw AppError("no navigator for the update dialog");
    BaseNavigator::Page page;
    page.url = QUrl(QString::fromLatin1(kDialogUrl));
    page.properties = args.toProperties();
    QVariantMap options;
    options.insert(QStringLiteral("dismissible"), !args.forced);
    const auto result = co_await navigator->showDialog(std::move(page), options);
    // A dialog closed without a result counts as false.
    co_return result && result->toBool();
}

QCoro::Task<void> NavigatorUpdatePresenter::openDownloadPage(UpdateDownloadPageArgs args)
{
    auto *navigator = qobject_cast<BaseNavigator *>(m_navigator());
    if (!navigator)
        co_return;
    BaseNavigator::Page page;
    page.url = QUrl(QString::fromLatin1(kPageUrl));
    page.properties = args.toProperties();
    co_await navigator->pushPage(std::move(page));
}
