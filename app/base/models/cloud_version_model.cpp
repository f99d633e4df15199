/*
 * Converts the version configuration between JSON and CloudVersionData. Reading starts at the
 * CloudVersionModel reader, which hands its "data" object to the CloudVersionData reader; that one
 * fills each field through a small helper which looks a key up, checks the type and throws
 * CloudFormatError on a mismatch. Writing goes the other way through toJson, with orNull turning
 * empty fields into JSON null. Nothing is shared between calls, and a failed read throws before
 * any record is returned.
 */
#include "cloud_version_model.h"

#include <initializer_list>

#include "common/string_extension.h"
#include "models/cloud_format_error.h"

namespace {

// The first of the names whose value is present and not null.
const Json *firstPresent(const Json &object, std::initializer_list<const char *> keys, const char *&found)
{
    // The order of the list is the priority. With the first name set to null and the second to
    // "x", the second wins, because find skips nulls. The caller's key pointer is written only on
    // a hit.
    for (const char *key : keys) {
        if (const Json *value = JsonRead::find(object, key)) {
            found = key;
            return value;
        }
    }
    return nullptr;
}

// The type check applies to the name that won, not to the whole alias list: if the first name
// holds the number 5 and the second a proper text, the read throws instead of moving on. The error
// names the alias actually used.
std::optional<std::string> versionText(const Json &o, std::initializer_list<const char *> keys)
{
    const char *key = nullptr;
    const Json *value = firstPresent(o, keys, key);
    if (!value)
        return std::nullopt;
    // An empty text passes and is kept as "", which is distinct from an absent key.
    if (!value->is_string())
        throw CloudFormatError(std::string("version configuration: ") + key + " is not a text");
    return value->get<std::string>();
}

// Returns the JSON value itself rather than a C++ number, so 3 stays an integer and 3.0 a real
// when written again. A quoted "3" or a boolean is not a number here and throws.
std::optional<Json> versionNumber(const Json &o, const char *key)
{
    const Json *value = JsonRead::find(o, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        throw CloudFormatError(std::string("version configuration: ") + key + " is not a number");
    return *value;
}

// Only the container is checked strictly. Elements of other types are not rejected here but turned
// into text by cloudTextForm.
std::optional<std::vector<std::string>> list(const Json &o, std::initializer_list<const char *> keys, bool dropBlank)
{
    const char *key = nullptr;
    const Json *value = firstPresent(o, keys, key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        throw CloudFormatError(std::string("version configuration: ") + key + " is not a list");
    std::vector<std::string> items;
    for (const auto &element : *value) {
        std::string item = cloudTextForm(element);
        // Blank entries vanish without an error. If every entry is blank, the result is an empty
        // list, not "no list", so the writer gives [] and not null.
        if (dropBlank && StringExtension::isAsciiBlank(item))
            continue;
        items.push_back(std::move(item));
    }
    return items;
}

bool enabled(const Json &o)
{
    // This uses the JSON object's own find, not JsonRead::find, so a null value is not treated as
    // absent here and goes on to the text comparison below.
    auto it = o.find("enableDdns");
    if (it == o.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number())
        return it->get<double>() == 1.0;
    return StringExtension::toLowerAscii(cloudTextForm(*it)) == "true";
}

// The overloads keep an empty optional visible as null. An engaged one is written even when its
// content is "" or an empty list.
Json orNull(const std::optional<std::string> &v)
{
    return v ? Json(*v) : Json(nullptr);
}
Json orNull(const std::optional<Json> &v)
{
    return v ? *v : Json(nullptr);
}
Json orNull(const std::optional<std::vector<std::string>> &v)
{
    return v ? Json(*v) : Json(nullptr);
}

} // namespace

// Keys that are absent or null leave their field empty, so an empty object is valid input and
// gives a record equal to a default one. The first wrong type ends the read.
template<>
CloudVersionData fromJson<CloudVersionData>(const Json &json)
{
    if (!json.is_object())
        throw CloudFormatError("version configuration: data is not an object");
    const Json &o = json;
    CloudVersionData d;
    d.versionIntroduction = versionText(o, {"versionIntroduction"});
    d.updateAddress = versionText(o, {"updateAddress"});
    d.updateAddress_android = versionText(o, {"updateAddress_android"});
    d.updateAddress_ios = versionText(o, {"updateAddress_ios"});
    d.updateAddress_mac = versionText(o, {"updateAddress_mac"});
    // The canonical name comes first in every alias list, because toJson writes under that name;
    // putting another one first would change which value wins when a document carries both.
    d.updateAddress_mac_arm64 =
        versionText(o, {"updateAddress_mac_arm64", "updateAddressMacArm64", "updateAddress_mac_apple", "updateAddressMacApple"});
    d.updateAddress_mac_x64 = versionText(o, {"updateAddress_mac_x64", "updateAddressMacX64", "updateAddress_mac_intel",
                                              "updateAddressMacIntel", "updateAddress_mac_microsoft", "updateAddressMacMicrosoft"});
    d.updateAddress_windows = versionText(o, {"updateAddress_windows"});
    d.updateAddress_windows_arm64 = versionText(o, {"updateAddress_windows_arm64", "updateAddressWindowsArm64"});
    d.updateAddress_windows_x64 = versionText(o, {"updateAddress_windows_x64", "updateAddressWindowsX64",
                                                  "updateAddress_windows_microsoft", "updateAddressWindowsMicrosoft"});
    d.forcedFlag = versionNumber(o, "forcedFlag");
    d.version = versionText(o, {"version"});
    d.versionCode = versionNumber(o, "versionCode");
    d.title = versionText(o, {"title"});
    d.content = versionText(o, {"content"});
    d.show = versionNumber(o, "show");
    d.img_url = versionText(o, {"img_url"});
    d.baseUrl = versionText(o, {"baseUrl"});
    // Blank domains are filtered out: ["a.example", " "] gives one entry.
    d.loginDomains = list(o, {"loginDomains", "login_domains", "loginDomainList"}, true);
    d.subUrl = versionText(o, {"subUrl"});
    d.ddnsDomainsUrl = versionText(o, {"ddnsDomainsUrl", "ddns_domains_url"});
    d.enableDdns = enabled(o);
    d.customerServiceUrl = versionText(o, {"customerServiceUrl", "customer_service_url"});
    d.telegramChannelUrl = versionText(o, {"telegramChannelUrl", "telegram_channel_url"});
    // Blank entries are kept here, so the list has as many items as the source array.
    d.replaceNodeDomainProtocols = list(o, {"replaceNodeDomainProtocols", "replace_node_domain_protocols",
                                            "nodeDomainReplaceProtocols", "node_domain_replace_protocols"},
                                        false);
    d.btnTitle = versionText(o, {"btnTitle"});
    d.nodeName01 = versionText(o, {"nodeName01"});
    d.nodeName02 = versionText(o, {"nodeName02"});
    d.nodeName03 = list(o, {"nodeName03"}, false);
    return d;
}

// A missing or null "data" is not an error and leaves the model empty. A "data" that is present
// but not an object throws from the inner reader.
template<>
CloudVersionModel fromJson<CloudVersionModel>(const Json &json)
{
    if (!json.is_object())
        throw CloudFormatError("version configuration is not an object");
    CloudVersionModel model;
    if (const Json *data = JsonRead::find(json, "data"))
        model.data = fromJson<CloudVersionData>(*data);
    return model;
}

// The output can be read back to an equal record: each key is the name its reader tries first, and
// null reads as empty. Aliases are normalised on the way, so a value read from "login_domains"
// leaves as "loginDomains".
Json toJson(const CloudVersionData &d)
{
    Json o = Json::object();
    o["versionIntroduction"] = orNull(d.versionIntroduction);
    o["updateAddress"] = orNull(d.updateAddress);
    o["updateAddress_android"] = orNull(d.updateAddress_android);
    o["updateAddress_ios"] = orNull(d.updateAddress_ios);
    o["updateAddress_mac"] = orNull(d.updateAddress_mac);
    o["updateAddress_mac_arm64"] = orNull(d.updateAddress_mac_arm64);
    o["updateAddress_mac_x64"] = orNull(d.updateAddress_mac_x64);
    o["updateAddress_windows"] = orNull(d.updateAddress_windows);
    o["updateAddress_windows_arm64"] = orNull(d.updateAddress_windows_arm64);
    o["updateAddress_windows_x64"] = orNull(d.updateAddress_windows_x64);
    o["forcedFlag"] = orNull(d.forcedFlag);
    o["version"] = orNull(d.version);
    o["versionCode"] = orNull(d.versionCode);
    o["title"] = orNull(d.title);
    o["content"] = orNull(d.content);
    o["show"] = orNull(d.show);
    o["img_url"] = orNull(d.img_url);
    o["baseUrl"] = orNull(d.baseUrl);
    o["loginDomains"] = orNull(d.loginDomains);
    o["subUrl"] = orNull(d.subUrl);
    o["ddnsDomainsUrl"] = orNull(d.ddnsDomainsUrl);
    o["enableDdns"] = d.enableDdns;
    o["customerServiceUrl"] = orNull(d.customerServiceUrl);
    o["telegramChannelUrl"] = orNull(d.telegramChannelUrl);
    o["replaceNodeDomainProtocols"] = orNull(d.replaceNodeDomainProtocols);
    o["btnTitle"] = orNull(d.btnTitle);
    o["nodeName01"] = orNull(d.nodeName01);
    o["nodeName02"] = orNull(d.nodeName02);
    o["nodeName03"] = orNull(d.nodeName03);
    return o;
}

// An empty model gives {} without a "data" key, unlike the null written for empty fields inside
// it. The reader accepts both forms as no data.
Json toJson(const CloudVersionModel &model)
{
    Json o = Json::object();
    if (model.data)
        o["data"] = toJson(*model.data);
    return o;
}
