/*
 * Declares the records for one connection and its metadata, filled from the core's JSON and
 * compared by content.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>

#include "enum/enums.h"
#include "models/json_reader.h"

// The core's facts about one connection. Ports are texts here, as the core sends them.
struct Metadata
{
    std::int64_t uid = 0;
    std::string network;
    std::string sourceIP;
    std::string sourcePort;
    std::string destinationIP;
    std::string destinationPort;
    std::string host;
    // Empty when the report names no mode.
    std::optional<DnsMode> dnsMode;
    std::string process;
    std::string processPath;
    std::string remoteDestination;
    std::vector<std::string> sourceGeoIP;
    std::vector<std::string> destinationGeoIP;
    std::string destinationIPASN;
    std::string sourceIPASN;
    std::string specialRules;
    std::string specialProxy;

    bool operator==(const Metadata &) const = default;
};

// One open connection of the core.
struct TrackerInfo
{
    std::string id;
    std::int64_t upload = 0;
    std::int64_t download = 0;
    // A default QDateTime is invalid, so a record built by hand has no usable start until one is
    // set.
    QDateTime start;
    Metadata metadata;
    std::vector<std::string> chains;
    std::string rule;
    std::string rulePayload;
    // Empty means the speed was not given, while 0 is a reported speed.
    std::optional<std::int64_t> downloadSpeed;
    std::optional<std::int64_t> uploadSpeed;

    // The byte counters are compared too, so two reports of the same connection differ once data
    // flows. Match on id to follow one connection.
    bool operator==(const TrackerInfo &) const = default;
};

Json toJson(const Metadata &metadata);
Json toJson(const TrackerInfo &info);
std::string toString(const Metadata &metadata);
std::string toString(const TrackerInfo &info);
