/*
 * Adapts the program's cloud toast for QML by forwarding its state and signals, and it holds no
 * notice state of its own. Without a toast it reads as empty text, nothing visible and serial 0.
 */
#include "cloud_toast_model.h"

#include <QQmlEngine>

#include "screen_services/screen_services.h"

CloudToastModel *CloudToastModel::create(QQmlEngine *engine, QJSEngine *)
{
    // The engine owns it.
    return new CloudToastModel(ScreenServices::of(engine).cloudToast, nullptr);
}

CloudToastModel::CloudToastModel(CloudToast *toast, QObject *parent) : QObject(parent), m_toast(toast)
{
    // With no toast there is nothing to connect to, and the object stays usable with its idle
    // values.
    if (!toast)
        return;
    connect(toast, &CloudToast::noticeChanged, this, &CloudToastModel::noticeChanged);
    connect(toast, &CloudToast::loadingChanged, this, &CloudToastModel::loadingChanged);
}

QString CloudToastModel::text() const
{
    // The toast is looked up on each read, and its absence is an ordinary case.
    return m_toast.get() ? m_toast.get()->text() : QString();
}

bool CloudToastModel::noticeVisible() const
{
    return m_toast.get() && m_toast.get()->noticeVisible();
}

int CloudToastModel::noticeSerial() const
{
    return m_toast.get() ? m_toast.get()->noticeSerial() : 0;
}

bool CloudToastModel::loadingVisible() const
{
    return m_toast.get() && m_toast.get()->loadingVisible();
}

void CloudToastModel::show(QObject *context, const QString &text)
{
    m_toast.show(context, text);
}
