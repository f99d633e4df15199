#include "windowed_screen_host.h"

#include <QFile>
#include <QRegularExpression>

#include "request/external_url.h"
#include "shell.h"
#include "widgets/qml/base_navigator.h"

namespace {

BaseNavigator *rootNavigator()
{
    return qobject_cast<BaseNavigator *>(Shell::instance()->rootNavigator());
}

// The navigator of the current top-level page on the wider layouts (its slot holds one), where
// that page's sub-pages and side sheets open.
BaseNavigator *currentPageNavigator(QQuickItem *root)
{
    const QString slotName = QStringLiteral("pageSlot_") + Shell::instance()->pageLabel();
    QList<QQuickItem *> queue{root};
    while (!queue.isEmpty()) {
        QQuickItem *item = queue.takeFirst();
        if (item->objectName() == slotName)
            return qobject_cast<BaseNavigator *>(item->property("navigator").value<QObject *>());
        queue.append(item->childItems());
    }
    return nullptr;
}

} // namespace

bool WindowedScreenHost::hasMountedContext() const
{
    // Without the root navigator a dialog still reaches the user as a notice.
    return true;
}

QString WindowedScreenHost::dialogSource(const QString &component)
{
    // Only a plain component name maps to a file: a request never chooses a path.
    static const QRegularExpression name(QStringLiteral("^[A-Z][A-Za-z0-9]*Dialog$"));
    if (!name.match(component).hasMatch())
        return {};
    // The yes/no question is the widget library's; every other dialog is the shell's own.
    if (component == QLatin1String("ConfirmDialog"))
        return QStringLiteral("qrc:/Orvane/Widgets/ConfirmDialog.qml");
    const QString path = QStringLiteral(":/Orvane/Shell/%1.qml").arg(component);
    if (QFile::exists(path))
        return QStringLiteral("qrc") + path;
    return {};
}

QCoro::Task<std::optional<QVariant>> WindowedScreenHost::showCommonDialog(CommonDialogRequest request)
{
    auto *navigator = rootNavigator();
    const QString source = dialogSource(request.component);
    if (navigator && !source.isEmpty()) {
        BaseNavigator::Page page;
        page.url = QUrl(source);
        page.properties = request.properties;
        auto shown = navigator->showDialog(std::move(page), QVariantMap{{QStringLiteral("dismissible"), request.dismissible}});
        co_return co_await std::move(shown);
    }
    // No screen for it (or none mounted): its text shows as a notice, and it answers as dismissed.
    const QString title = request.properties.value(QStringLiteral("title")).toString();
    const QString message = request.properties.value(QStringLiteral("message")).toString();
    const QString text = title.isEmpty() ? message : title + QStringLiteral(": ") + message;
    if (!text.isEmpty())
        Shell::instance()->notices()->message(text.toStdString());
    co_return std::nullopt;
}

void WindowedScreenHost::showNotifier(const std::string &text, const QVariant &)
{
    Shell::instance()->notices()->message(text);
}

void WindowedScreenHost::launchUrl(const std::string &url)
{
    ExternalUrl::open(QString::fromStdString(url));
}

void WindowedScreenHost::popToRoot()
{
    auto *navigator = rootNavigator();
    if (!navigator)
        return;
    navigator->popToRoot();
    // What the current page opened in its own navigator (the add sheet that asked for this)
    // closes too; other pages keep their sub-pages.
    if (auto *page = currentPageNavigator(navigator))
        page->popToRoot();
}
