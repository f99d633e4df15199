#include "cloud_subscribe_model.h"

#include <QUrl>

using namespace CloudRecord;

namespace cloud_subscribe_model {

Data Data::fromJson(const Json &json)
{
    const Json &o = object(json, "data");
    Data d;
    d.plan_id = number(o, "plan_id");
    d.token = text(o, "token");
    d.expired_at = number(o, "expired_at");
    d.u = number(o, "u");
    d.d = number(o, "d");
    d.transfer_enable = number(o, "transfer_enable");
    d.balance = number(o, "balance");
    d.email = text(o, "email");
    d.uuid = text(o, "uuid");
    if (const Json *plan = find(o, "plan"))
        d.plan = Plan::fromJson(*plan);
    d.subscribe_url = text(o, "subscribe_url");
    d.reset_day = value(o, "reset_day");
    return d;
}

Json Data::toJson() const
{
    Json o = Json::object();
    o["plan_id"] = write(plan_id);
    o["token"] = write(token);
    o["expired_at"] = write(expired_at);
    o["u"] = write(u);
    o["d"] = write(d);
    o["transfer_enable"] = write(transfer_enable);
    o["balance"] = write(balance);
    o["email"] = write(email);
    o["uuid"] = write(uuid);
    if (plan)
        o["plan"] = plan->toJson();
    o["subscribe_url"] = write(subscribe_url);
    o["reset_day"] = write(reset_day);
    return o;
}

} // namespace cloud_subscribe_model

namespace {

std::optional<QUrl> validHttpUri(const std::string &text)
{
    const QString trimmed = QString::fromStdString(text).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if ((scheme != "http" && scheme != "https") || url.host().isEmpty())
        return std::nullopt;
    url.setScheme(scheme);
    return url;
}

std::string serialise(QUrl url)
{
    url.setHost(url.host().toLower());
    const int defaultPort = url.scheme() == "https" ? 443 : 80;
    if (url.port() == defaultPort)
        url.setPort(-1);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

std::vector<std::string> resolveSubscribeProfileUrls(const std::string &baseUrl, const std::string &subscribeUrl)
{
    const auto subscription = validHttpUri(subscribeUrl);
    if (!subscription)
        return {};
    std::vector<std::string> candidates;
    auto add = [&candidates](std::string text) {
        if (std::find(candidates.begin(), candidates.end(), text) == candidates.end())
            candidates.push_back(std::move(text));
    };
    if (const auto base = validHttpUri(baseUrl)) {
        QString basePath = base->path(QUrl::FullyEncoded);
        if (basePath == "/")
            basePath.clear();
        else if (basePath.endsWith('/'))
            basePath.chop(1);
        QString appended = subscription->path(QUrl::FullyEncoded);
        if (!appended.startsWith('/'))
            appended.prepend('/');
        QUrl rebased = *base;
        rebased.setPath(basePath + appended, QUrl::TolerantMode);
        if (subscription->hasQuery())
            rebased.setQuery(subscription->query(QUrl::FullyEncoded), QUrl::TolerantMode);
        if (subscription->hasFragment())
            rebased.setFragment(subscription->fragment(QUrl::FullyEncoded), QUrl::TolerantMode);
        add(serialise(rebased));
    }
    add(serialise(*subscription));
    return candidates;
}
