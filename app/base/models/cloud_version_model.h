#pragma once

#include <optional>
#include <string>
#include <vector>

#include "models/json_reader.h"

// The operator's remote version configuration. Every key is optional; keys with aliases take the
// first name present with a non-null value. Texts, numbers and lists are strict: a value of another
// type makes the whole document invalid. Numbers keep their JSON form (integer or real).
struct CloudVersionData
{
    std::optional<std::string> versionIntroduction;
    std::optional<std::string> updateAddress;
    std::optional<std::string> updateAddress_android;
    std::optional<std::string> updateAddress_ios;
    std::optional<std::string> updateAddress_mac;
    std::optional<std::string> updateAddress_mac_arm64;
    std::optional<std::string> updateAddress_mac_x64;
    std::optional<std::string> updateAddress_windows;
    std::optional<std::string> updateAddress_windows_arm64;
    std::optional<std::string> updateAddress_windows_x64;
    std::optional<Json> forcedFlag;
    std::optional<std::string> version;
    std::optional<Json> versionCode;
    std::optional<std::string> title;
    std::optional<std::string> content;
    std::optional<Json> show;
    std::optional<std::string> img_url;
    std::optional<std::string> baseUrl;
    // Blank entries are dropped when read.
    std::optional<std::vector<std::string>> loginDomains;
    std::optional<std::string> subUrl;
    std::optional<std::string> ddnsDomainsUrl;
    bool enableDdns = false;
    std::optional<std::string> customerServiceUrl;
    std::optional<std::string> telegramChannelUrl;
    // Proxy types whose servers may be rewritten; none admits every type.
    std::optional<std::vector<std::string>> replaceNodeDomainProtocols;
    std::optional<std::string> btnTitle;
    std::optional<std::string> nodeName01;
    std::optional<std::string> nodeName02;
    std::optional<std::vector<std::string>> nodeName03;

    bool operator==(const CloudVersionData &) const = default;
};

struct CloudVersionModel
{
    std::optional<CloudVersionData> data;

    bool operator==(const CloudVersionModel &) const = default;
};

// Both readers throw CloudFormatError (models/cloud_format_error.h) on a value of the wrong type.
template<>
CloudVersionData fromJson<CloudVersionData>(const Json &json);
template<>
CloudVersionModel fromJson<CloudVersionModel>(const Json &json);
// Every key under its first name in table order, nulls included.
Json toJson(const CloudVersionData &data);
Json toJson(const CloudVersionModel &model);
