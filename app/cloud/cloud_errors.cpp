/*
 * Finds HTTP failures inside exception pointers and shortens addresses for log lines.
 */
#include "cloud_errors.h"

const HttpError *asHttpError(const std::exception_ptr &error)
{
    if (!error)
        return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        return &e;
    } catch (...) {
    }
    return nullptr;
}

const CloudHttpFailure *asCloudHttpFailure(const std::exception_ptr &error)
{
    // dynamic_cast passes a null pointer through, so no error, a different error and a plain
    // HttpError all give nullptr.
    return dynamic_cast<const CloudHttpFailure *>(asHttpError(error));
}

std::string cloudLogUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return "<address>";
    QString text = url.scheme() + "://" + url.host(QUrl::FullyEncoded);
    // port() is -1 when the address names none.
    if (url.port() != -1)
        text += ":" + QString::number(url.port());
    return (text + url.path(QUrl::FullyEncoded)).toStdString();
}
