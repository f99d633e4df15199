/*
 * Adapts the program's cloud toast for QML: getters read through to it, and its two signals are
 * passed on as this object's own. Without a toast the getters fall back to an empty text, false or
 * 0.
 */
#include "cloud_toast_view_model.h"

#include <QQmlEngine>

#include "screen_services/screen_services.h"

CloudToastViewModel *CloudToastViewModel::create(QQmlEngine *engine, QJSEngine *)
{
    // The engine owns it.
    return new CloudToastViewModel(ScreenServices::of(engine).cloudToast, nullptr);
}

CloudToastViewModel::CloudToastViewModel(CloudToast *toast, QObject *parent) : QObject(parent), m_toast(toast)
{
    // Connecting to a null sender would only produce warnings, so the connections are left out.
    if (!toast)
        return;
    connect(toast, &CloudToast::noticeChanged, this, &CloudToastViewModel::noticeChanged);
    connect(toast, &CloudToast::loadingChanged, this, &CloudToastViewModel::loadingChanged);
}

QString CloudToastViewModel::text() const
{
    // Checked on each read rather than once, so bindings can evaluate without a toast.
    return m_toast.get() ? m_toast.get()->text() : QString();
}

bool CloudToastViewModel::noticeVisible() const
{
    return m_toast.get() && m_toast.get()->noticeVisible();
}

int CloudToastViewModel::noticeSerial() const
{
    return m_toast.get() ? m_toast.get()->noticeSerial() : 0;
}

bool CloudToastViewModel::loadingVisible() const
{
    return m_toast.get() && m_toast.get()->loadingVisible();
}

void CloudToastViewModel::show(QObject *context, const QString &text)
{
    m_toast.show(context, text);
}
