#pragma once

#include <string>
#include <vector>

namespace hub {

// The host program the helper serves: installed in the helper's own folder.
std::string hostProgramPath();

// The processes holding the far end of a loopback TCP connection seen from `local`.
std::vector<long> peerProcessIds(const std::string &peerAddress, int peerPort, const std::string &localAddress, int localPort);

// Whether the process on the other end of a loopback TCP connection is the host program. The
// connection is given from the helper's side: `peer` is the caller's endpoint, `local` ours.
//
// What this tells is which executable file every holder of the caller's socket was started from,
// not which code runs in it: a library preloaded into the real host (LD_PRELOAD, an injected DLL),
// a debugger attached to it, or anything else that runs inside a genuine host process passes. It
// keeps out other programs, scripts and a copy of the host started from elsewhere; it is no
// boundary against code of the same user that can run inside the host. What such a caller can ask
// for stays bounded by the start rules anyway: the only program the helper starts is the core whose
// digest was built into the helper, run exactly as it was digested (the file cannot change between
// the digest and the start), from the one allowed folder, with a single decimal port as its argument.
bool isHostProgramPeer(const std::string &peerAddress, int peerPort, const std::string &localAddress, int localPort);

} // namespace hub
