// Minimal stand-in core: connects back to the control port given as its only argument, writes
// VANTOR_STANDIN_STDERR_LINES numbered lines on stderr, and exits when the control socket closes.
#include <cstdio>

#include <QCoreApplication>
#include <QTcpSocket>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: VantorCore <control-port>\n");
        return 2;
    }
    bool ok = false;
    const int port = QString::fromLocal8Bit(argv[1]).toInt(&ok);
    if (!ok || port <= 0 || port > 65535) {
        std::fprintf(stderr, "invalid control port: %s\n", argv[1]);
        return 2;
    }
    const int lines = qEnvironmentVariableIntValue("VANTOR_STANDIN_STDERR_LINES");
    for (int i = 1; i <= lines; ++i)
        std::fprintf(stderr, "stand-in core line %d\n", i);
    std::fflush(stderr);

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(5000)) {
        std::fprintf(stderr, "cannot connect to control port %d\n", port);
        return 1;
    }
    QObject::connect(&socket, &QTcpSocket::disconnected, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
