#pragma once

#include <string>
#include <vector>

namespace hub {

// The host program the helper serves: installed in the helper's own folder.
std::string hostProgramPath();

// The processes holding the far end of a loopback TCP connection seen from `local`.
std::vector<long> peerProcessIds(const std::string &peerAddress, int peerPort, const std::string &localAddress, int localPort);

enum class PeerVerdict {
    host,
    other,   // another program, or a caller already gone
    unnamed, // the system does not name the connecting process yet (wine, right after the accept)
};

// Whether the process on the other end of a loopback TCP connection is the host program. The
// connection is given from the helper's side: `peer` is the caller's endpoint, `local` ours. One
// look, no waiting: a caller whose socket is gone is `other` at once.
//
// What this tells is which executable file every holder of the caller's socket was started from,
// not which code runs in it. On Linux the socket must also have been created by the host program
// itself: every descriptor holding it must be close-on-exec (the host creates its sockets so), and
// a descriptor that survived an exec cannot be; so a script that connects, writes its request and
// then replaces itself with the host program is refused, also when it is caught in the middle of
// that exec. On Windows a process cannot replace its image, so the image path suffices.
//
// On both systems a library preloaded into the real host (LD_PRELOAD, an injected DLL), a
// debugger attached to it (ptrace by the same user), or anything else that runs inside a genuine
// host process passes: this is no boundary against code of the same user that can run inside the
// host. It keeps out other programs, scripts (also one that execs the host, above) and a copy of
// the host started from elsewhere. What such a caller can ask for stays bounded by the start rules
// anyway: the only program the helper starts is the core whose digest was built into the helper,
// run exactly as it was digested (the file cannot change between the digest and the start), from
// the one allowed folder, with a single decimal port as its argument.
PeerVerdict judgePeer(const std::string &peerAddress, int peerPort, const std::string &localAddress, int localPort);

} // namespace hub
