#pragma once

#include <qcoro/qcorotask.h>

// Where the operator's node-domain map comes from. The map and its working maps are kept in
// CloudVersionStorage; the source only refreshes or forgets them there. The running program's is
// its cloud client, handed over by the shell: the DDNS part needs nothing else of the cloud.
class DdnsMapSource
{
public:
    virtual ~DdnsMapSource() = default;

    // Fetches the map; true when the active profile has to be rewritten. Never fails.
    virtual QCoro::Task<bool> refreshDdnsDomainMap() = 0;
    // Whether the last refresh got an answer: false before the first, after a refresh with the
    // feature off and after a failed request.
    virtual bool ddnsFetchSucceeded() const = 0;
    // Forgets the map and its working maps, stored ones included; true when there was any.
    virtual QCoro::Task<bool> clearDdnsState() = 0;
};
