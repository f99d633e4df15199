#pragma once

struct Config;

// The WebDAV password lives in the secure store, never in the settings document (which carries "").
namespace DavPassword {

// Before the document is saved: a non-empty password goes to the secure store; an empty one, or
// no WebDAV account at all, removes the stored password.
void store(const Config &config);
// After the document was read: an empty password is filled from the secure store. A store that
// cannot be read leaves it empty (logged); the document itself is unaffected.
void fill(Config &config);

} // namespace DavPassword
