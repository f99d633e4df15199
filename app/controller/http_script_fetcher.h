#pragma once

#include <functional>
#include <set>

#include <QUrl>

#include "controller/script_evaluator.h"

class HttpClient;
class QHostAddress;

// Where a script's requests must never go: the application's own services on this machine. The
// fetch is sent by the application itself, so these services would take it for one of the
// application's own calls (the privileged helper, the core's controller, the core's proxy ports).
struct ScriptFetchFence
{
    // The ports the application and its services listen on, read at each request.
    std::function<std::set<int>()> ownPorts;
    // Whether the client sends a request for this address through the core's local proxy; such a
    // request keeps its host name (the core resolves it, its rules by name apply). Direct when unset.
    std::function<bool(const QUrl &)> viaLocalProxy;
};

// Lets override scripts use one of the application's HTTP clients. Answers outside 2xx reach the
// script as responses with their status, as a browser's fetch gives them; only failures without
// an answer reject. The request's size and time limits hold; `receiveTimeout` bounds the silence
// while waiting for the answer.
//
// Every address is resolved and checked before anything is sent, and again after each redirect
// (followed here, at most five): one on this machine (loopback, unspecified, or an address of its
// interfaces, however spelled) with one of the fence's ports is refused. A plain-http request that
// goes directly is sent to the address that was checked, its Host header kept, so a name that
// resolves differently the second time cannot slip past.
ScriptFetcher httpClientScriptFetcher(HttpClient &client, ScriptFetchFence fence = {},
                                      std::chrono::milliseconds receiveTimeout = std::chrono::seconds(30));

// Loopback, unspecified (which reaches this machine too), or an address of one of its interfaces;
// IPv4 addresses written as IPv6 count as the IPv4 address.
bool isThisMachine(const QHostAddress &address);
