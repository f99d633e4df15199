#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include "network_interface_ext.h"

// A locale as the language setting stores it: "zh", "zh_CN" or "zh_Hans_CN".
struct LocaleParts
{
    std::string languageCode;
    std::optional<std::string> scriptCode;
    std::optional<std::string> countryCode;

    bool operator==(const LocaleParts &) const = default;
};

// Small stateless helpers shared by the whole application.
class Utils
{
public:
    // Short-lived text id: microseconds since the Unix epoch, then 8 random letters a-z.
    static std::string id();
    // Random version-4 UUID, lower-case.
    static std::string uuidV4();
    // 20 to 200 characters mixing ASCII letters and digits with CJK ideographs (UTF-8).
    static std::string generateRandomString();

    // HH:MM:SS of a duration in milliseconds; "99:59:59" from 100 hours on; none is "00:00:00".
    static std::string getTimeText(std::optional<std::int64_t> milliseconds);
    // HH:MM:SS from the given moment to now.
    static std::string getTimeDifference(const QDateTime &since);
    // The last two decimal digits, zero-padded.
    static std::string getDateStringLast2(std::int64_t value);

    // The file name of a "content-disposition" header value: filename* (RFC 5987, UTF-8) first,
    // then filename. Throws AppError when filename* holds a malformed percent-encoding.
    static std::optional<std::string> getFileNameForDisposition(const std::optional<std::string> &value);
    static std::optional<LocaleParts> getLocaleForString(const std::optional<std::string> &text);
    // "Work" -> "Work(1)", "Work(1)" -> "Work(2)".
    static std::string getOverwriteLabel(const std::string &label);

    // The address other machines on the LAN most likely reach this one at, or "".
    static std::string getLocalIpAddress(const std::vector<NetworkInterfaceInfo> &interfaces);
    static std::string getLocalIpAddress() { return getLocalIpAddress(listNetworkInterfaces()); }

    // Awaits an asynchronous function and hands its result back unchanged.
    template<typename F>
    static auto handleWatch(F function) -> decltype(function())
    {
        co_return co_await function();
    }
};
