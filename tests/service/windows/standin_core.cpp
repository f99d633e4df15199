// Windows stand-in core for the helper's smoke test: connects to the control port given as its
// only argument, writes numbered lines on standard error (VANTOR_STANDIN_STDERR_LINES, 101 when
// unset, since a service passes no environment of the test's), and runs until the control
// connection closes.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: VantorCore <control-port>\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const char *linesText = std::getenv("VANTOR_STANDIN_STDERR_LINES");
    const int lines = linesText ? std::atoi(linesText) : 101;
    for (int i = 1; i <= lines; ++i)
        std::fprintf(stderr, "stand-in core line %d\n", i);
    std::fflush(stderr);

    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(u_short(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        std::fprintf(stderr, "cannot connect to control port %d\n", port);
        return 1;
    }
    char buffer[256];
    while (recv(sock, buffer, sizeof buffer, 0) > 0) {
    }
    closesocket(sock);
    return 0;
}
