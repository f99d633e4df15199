/*
 * Maps the subscription answer to and from JSON through one field list, and works out the download
 * addresses for a profile. For the addresses, both inputs are checked first, then the
 * subscription's path is placed on the configured base, and the results are normalised so that
 * equal addresses are listed once.
 */
#include "cloud_subscribe_model.h"

#include <QUrl>

using namespace CloudRecord;

namespace cloud_subscribe_model {

namespace {

// r is deduced as mutable when reading and const when writing, so one list serves both directions
// and fixes the keys for each.
constexpr auto subscribeFields = [](auto &r, const auto &io) {
    io("plan_id", r.plan_id, number);
    io("token", r.token, text);
    io("expired_at", r.expired_at, number);
    io("u", r.u, number);
    io("d", r.d, number);
    io("transfer_enable", r.transfer_enable, number);
    io("balance", r.balance, number);
    io("email", r.email, text);
    io("uuid", r.uuid, text);
    // An absent plan is left out when written, while the other keys appear as null.
    io("plan", r.plan, nested<Plan>);
    io("subscribe_url", r.subscribe_url, text);
    io("reset_day", r.reset_day, value);
};

} // namespace

Data Data::fromJson(const Json &json)
{
    return readFields<Data>(object(json, "data"), subscribeFields);
}

Json Data::toJson() const
{
    return writeFields(*this, subscribeFields);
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

// Lower-cases the host and drops a default port (443 for https, 80 for http), so that spellings of
// one address compare equal in add().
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
        // The trailing slash goes because the appended path starts with one: "/sub/" and "/api/x"
        // give "/sub/api/x".
        QString basePath = base->path(QUrl::FullyEncoded);
        if (basePath == "/")
            basePath.clear();
        else if (basePath.endsWith('/'))
            basePath.chop(1);
        QString appended = subscription->path(QUrl::FullyEncoded);
        if (!appended.startsWith('/'))
            appended.prepend('/');
        // Starts as a copy of the base, so its scheme, host and port stay, and so do its query and
        // fragment unless the subscription has its own.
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
