#include "cloud_toast_model.h"

#include <QQmlEngine>

#include "cloud/cloud_toast.h"

CloudToastModel *CloudToastModel::create(QQmlEngine *, QJSEngine *)
{
    static auto *model = new CloudToastModel(nullptr);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

CloudToastModel::CloudToastModel(QObject *parent) : QObject(parent)
{
    auto &toast = CloudToast::instance();
    connect(&toast, &CloudToast::noticeChanged, this, &CloudToastModel::noticeChanged);
    connect(&toast, &CloudToast::loadingChanged, this, &CloudToastModel::loadingChanged);
}

QString CloudToastModel::text() const { return CloudToast::instance().text(); }
bool CloudToastModel::noticeVisible() const { return CloudToast::instance().noticeVisible(); }
int CloudToastModel::noticeSerial() const { return CloudToast::instance().noticeSerial(); }
bool CloudToastModel::loadingVisible() const { return CloudToast::instance().loadingVisible(); }

void CloudToastModel::show(QObject *context, const QString &text)
{
    CloudToast::instance().show(context, text);
}
