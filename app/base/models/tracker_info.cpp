/*
 * Converts the core's connection reports between JSON and records, and gives them a text form. A
 * TrackerInfo holds one Metadata, so its reader and writer pass the nested object on to the
 * Metadata versions. Reading is strict for what identifies and describes the connection, and
 * lenient for counters, speeds and the metadata's own fields. The readers and writers use the same
 * key names, so a renamed key has to change in both.
 */
#include "models/tracker_info.h"

#include "models/date_time_json.h"
#include "models/json_writer.h"
#include "models/record_text.h"

template <>
Metadata fromJson<Metadata>(const Json &json)
{
    const Json &object = JsonRead::object(json, "Metadata");
    // Fields are read with get, so a key that is absent leaves the member's default: an empty text
    // or list, uid 0, or no DNS mode.
    Metadata m;
    JsonRead::get(object, "uid", m.uid);
    JsonRead::get(object, "network", m.network);
    JsonRead::get(object, "sourceIP", m.sourceIP);
    JsonRead::get(object, "sourcePort", m.sourcePort);
    JsonRead::get(object, "destinationIP", m.destinationIP);
    JsonRead::get(object, "destinationPort", m.destinationPort);
    JsonRead::get(object, "host", m.host);
    // The member is optional, so a report without a mode stays distinguishable from one that names
    // a mode.
    JsonRead::get(object, "dnsMode", m.dnsMode);
    JsonRead::get(object, "process", m.process);
    JsonRead::get(object, "processPath", m.processPath);
    JsonRead::get(object, "remoteDestination", m.remoteDestination);
    JsonRead::get(object, "sourceGeoIP", m.sourceGeoIP);
    JsonRead::get(object, "destinationGeoIP", m.destinationGeoIP);
    JsonRead::get(object, "destinationIPASN", m.destinationIPASN);
    JsonRead::get(object, "sourceIPASN", m.sourceIPASN);
    JsonRead::get(object, "specialRules", m.specialRules);
    JsonRead::get(object, "specialProxy", m.specialProxy);
    return m;
}

template <>
TrackerInfo fromJson<TrackerInfo>(const Json &json)
{
    const Json &object = JsonRead::object(json, "TrackerInfo");
    TrackerInfo info;
    // Keys read with require must be present for the record to be built, whereas those read with
    // get may be missing. Moving a key from one to the other changes which reports are accepted.
    JsonRead::require(object, "id", info.id);
    JsonRead::get(object, "upload", info.upload);
    JsonRead::get(object, "download", info.download);
    // The time is converted from its JSON form by DateTimeJson, and toJson uses the same helper to
    // write it back.
    info.start = DateTimeJson::require(object, "start");
    // The "metadata" key itself is required, though the object under it may leave out its fields.
    JsonRead::require(object, "metadata", info.metadata);
    JsonRead::require(object, "chains", info.chains);
    JsonRead::require(object, "rule", info.rule);
    JsonRead::require(object, "rulePayload", info.rulePayload);
    // Speeds are optional members, so a report without them leaves them empty, which differs from
    // a measured speed of 0.
    JsonRead::get(object, "downloadSpeed", info.downloadSpeed);
    JsonRead::get(object, "uploadSpeed", info.uploadSpeed);
    return info;
}

Json toJson(const Metadata &m)
{
    using JsonWrite::value;
    // nlohmann::json turns a braced list into an object when its elements are pairs that start
    // with a string. An entry that breaks this shape would turn the whole result into an array.
    return {
        {"uid", m.uid},
        {"network", m.network},
        {"sourceIP", m.sourceIP},
        {"sourcePort", m.sourcePort},
        {"destinationIP", m.destinationIP},
        {"destinationPort", m.destinationPort},
        {"host", m.host},
        {"dnsMode", value(m.dnsMode)},
        {"process", m.process},
        {"processPath", m.processPath},
        {"remoteDestination", m.remoteDestination},
        {"sourceGeoIP", value(m.sourceGeoIP)},
        {"destinationGeoIP", value(m.destinationGeoIP)},
        {"destinationIPASN", m.destinationIPASN},
        {"sourceIPASN", m.sourceIPASN},
        {"specialRules", m.specialRules},
        {"specialProxy", m.specialProxy},
    };
}

Json toJson(const TrackerInfo &info)
{
    using JsonWrite::value;
    // The optional speeds go through value() and the start through DateTimeJson::write, since
    // neither is a plain JSON type.
    return {
        {"id", info.id},
        {"upload", info.upload},
        {"download", info.download},
        {"start", DateTimeJson::write(info.start)},
        {"metadata", toJson(info.metadata)},
        {"chains", value(info.chains)},
        {"rule", info.rule},
        {"rulePayload", info.rulePayload},
        {"downloadSpeed", value(info.downloadSpeed)},
        {"uploadSpeed", value(info.uploadSpeed)},
    };
}

std::string toString(const Metadata &m)
{
    return RecordText::Builder("Metadata")
        .field("uid", m.uid)
        .field("network", m.network)
        .field("sourceIP", m.sourceIP)
        .field("sourcePort", m.sourcePort)
        .field("destinationIP", m.destinationIP)
        .field("destinationPort", m.destinationPort)
        .field("host", m.host)
        .field("dnsMode", m.dnsMode)
        .field("process", m.process)
        .field("processPath", m.processPath)
        .field("remoteDestination", m.remoteDestination)
        .field("sourceGeoIP", m.sourceGeoIP)
        .field("destinationGeoIP", m.destinationGeoIP)
        .field("destinationIPASN", m.destinationIPASN)
        .field("sourceIPASN", m.sourceIPASN)
        .field("specialRules", m.specialRules)
        .field("specialProxy", m.specialProxy)
        .str();
}

std::string toString(const TrackerInfo &info)
{
    // Field names follow the JSON keys, which makes the text easy to compare with a report.
    return RecordText::Builder("TrackerInfo")
        .field("id", info.id)
        .field("upload", info.upload)
        .field("download", info.download)
        .field("start", info.start)
        .field("metadata", info.metadata)
        .field("chains", info.chains)
        .field("rule", info.rule)
        .field("rulePayload", info.rulePayload)
        .field("downloadSpeed", info.downloadSpeed)
        .field("uploadSpeed", info.uploadSpeed)
        .str();
}
