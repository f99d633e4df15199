#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/core_client.h"
#include "models/profile.h"

class CloudVersionStorage;

// The operations that give a profile its document: download with the label and usage figures
// from the answer's headers, the DDNS rewrite when the operator enables it, validation by the
// core, and the encrypted write. A document the core refuses is never written.
//
// The rewrite reads the given remote configuration and DDNS map and hands its working maps back
// to it; without one (or with DDNS off) the servers stay as downloaded.
namespace ProfileUpdate {

// The profile's storage file. Never created here: an empty document would count as downloaded
// (checkAndUpdateAndCopy skips it) and every apply would send an empty configuration. Only the
// atomic write of a validated document creates it.
QCoro::Task<QString> getFile(Profile profile);
QCoro::Task<QString> file(Profile profile);

// When the storage file does not exist (it is not created here) and the profile has an address:
// the result of update; otherwise nothing.
QCoro::Task<std::optional<Profile>> checkAndUpdateAndCopy(Profile profile, CloudVersionStorage *cloudVersion,
                                                          CoreClient &core);

// Downloads the document from the profile's address and saves it; the returned profile carries the
// new label, usage figures and update time (the caller stores it).
QCoro::Task<Profile> update(Profile profile, bool applyServerReplacement, CloudVersionStorage *cloudVersion,
                           CoreClient &core);

// Validates (by the given core) and stores a document; the returned profile's lastUpdateDate is now.
QCoro::Task<Profile> saveFile(Profile profile, QByteArray bytes, bool applyServerReplacement,
                             CloudVersionStorage *cloudVersion, CoreClient &core);

} // namespace ProfileUpdate
