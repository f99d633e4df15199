#pragma once

// Ports for listeners that another program opens later (a core's mixed port, a host's options) and
// for addresses on which nothing may listen. A port probed with bind(0) and released again can be
// handed to a parallel test program by the next bind(0); these ports cannot:
// - they lie below the system's ephemeral range, which is where bind(0) and outgoing connections
//   take their ports, so the system never hands them out by itself;
// - a test program takes one only with an exclusive lock on a file named after it in a folder all
//   test programs share, and keeps that lock until it ends (the kernel drops it even when the
//   program crashes), so no two running programs hold the same port.
#include <mutex>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

namespace test_ports {

// Above the ports SubscriptionProfile leaves unserved (20000 + node index), below the ephemeral
// range (32768 and up on Linux).
inline constexpr int kFirst = 21000;
inline constexpr int kLast = 32000;

inline QString lockFolder()
{
    return QDir::tempPath() + QStringLiteral("/orvane-test-ports");
}

} // namespace test_ports

// A port no other running test program holds and on which nothing listens now. It stays this
// program's until the program ends.
inline quint16 freePort()
{
    static std::mutex mutex;
    static std::vector<int> held;
    const std::lock_guard lock(mutex);
    const QString folder = test_ports::lockFolder();
    QDir().mkpath(folder);
    constexpr int span = test_ports::kLast - test_ports::kFirst + 1;
    // A random start keeps parallel programs from queueing on the same locks.
    const int start = static_cast<int>(QRandomGenerator::global()->bounded(span));
    for (int i = 0; i < span; ++i) {
        const int port = test_ports::kFirst + (start + i) % span;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QString::number(port));
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        // Someone outside the tests may use it: it must be free on every address.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::AnyIPv4, static_cast<quint16>(port))) {
            ::close(fd);
            continue;
        }
        probe.close();
        held.push_back(fd);
        return static_cast<quint16>(port);
    }
    throw std::runtime_error("no free test port left");
}

// A loopback port on which nothing listens (connections are refused).
inline int refusedPort()
{
    return freePort();
}
