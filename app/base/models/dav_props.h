#pragma once

#include <string>

#include "models/json_reader.h"

// WebDAV backup target. The password is a secret: the settings document always carries it as
// "" and the secure store holds the value. A non-empty "password" read from an older document is
// kept here until the next save moves it to the secure store.
struct DAVProps
{
    // The secure-store item that holds the password.
    static constexpr const char *kPasswordItem = "orvane_webdav_password";

    std::string uri;
    std::string user;
    std::string password;
    std::string fileName = "backup.zip";

    bool operator==(const DAVProps &) const = default;
};

// fromJson<DAVProps>: "uri", "user" and "password" are required.
// Writes "password" as "" whatever the record holds.
Json toJson(const DAVProps &props);
// Never shows the password.
std::string toString(const DAVProps &props);

template <>
struct std::hash<DAVProps>
{
    std::size_t operator()(const DAVProps &props) const noexcept;
};
