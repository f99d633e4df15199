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
bool isHostProgramPeer(const std::string &peerAddress, int peerPort, const std::string &localAddress, int localPort);

} // namespace hub
