#include "pulseserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kStartTimeoutMs = 15000;

QByteArray path(const QString& folder, const char* name)
{
    return QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(name));
}
}

PulseServer::PulseServer(const QString& folder)
    : theFolder(folder)
{
}

PulseServer::~PulseServer()
{
    stop();
}

QList<QPair<QByteArray, QByteArray>> PulseServer::environment() const
{
    return {{"PULSE_SERVER", "unix:" + path(theFolder, "native")},
            {"XDG_RUNTIME_DIR", path(theFolder, "run")},
            {"HOME", path(theFolder, "home")},
            {"CANBERRA_DRIVER", "pulse"}};
}

bool PulseServer::answers() const
{
    const QByteArray socketPath = path(theFolder, "native");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(socketPath.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

bool PulseServer::start()
{
    for (const char* name : {"run", "home"}) {
        if (!QDir().mkpath(theFolder + QLatin1Char('/') + QLatin1String(name))) {
            theError = QStringLiteral("cannot make %1 in %2").arg(QLatin1String(name), theFolder);
            return false;
        }
    }
    QFile::setPermissions(theFolder + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray log = path(theFolder, "pulse.log");
    // No configuration of the machine's: -n loads only the modules named here, and nothing is
    // reached through D-Bus or real time scheduling.
    const QList<QByteArray> arguments{"-n", "--daemonize=no", "--system=no", "--exit-idle-time=-1",
                                      "--use-pid-file=no", "--realtime=no", "--high-priority=no",
                                      "--log-target=file:" + log,
                                      "-L", "module-null-sink sink_name=vorntest rate=44100",
                                      "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + path(theFolder, "native")};
    QList<QPair<QByteArray, QByteArray>> environment = this->environment();
    environment.removeFirst(); // the server is not a client of itself
    if (!theServer.start(QStringLiteral("pulseaudio"), arguments, environment)) {
        theError = theServer.error();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (!answers()) {
        if (!theServer.running() || timer.elapsed() > kStartTimeoutMs) {
            QFile file(QFile::decodeName(log));
            file.open(QIODevice::ReadOnly);
            theError = QStringLiteral("pulseaudio did not start: %1").arg(QString::fromLocal8Bit(file.read(4096)));
            stop();
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

void PulseServer::stop()
{
    theRecorder.stop();
    theServer.stop();
}

bool PulseServer::startRecording()
{
    const QByteArray file = path(theFolder, "recording.raw");
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        theError = QStringLiteral("cannot write %1").arg(QFile::decodeName(file));
        return false;
    }
    const bool started = theRecorder.start(
        QStringLiteral("parec"),
        {"-d", "vorntest.monitor", "--raw", "--format=s16le", "--channels=1", "--rate=44100", "--latency-msec=20"},
        environment(), fd);
    ::close(fd);
    if (!started) {
        theError = theRecorder.error();
        return false;
    }
    // A null sink's monitor gives silence while nothing plays: the first bytes say the recorder
    // listens.
    QElapsedTimer timer;
    timer.start();
    while (QFileInfo(QFile::decodeName(file)).size() == 0) {
        if (!theRecorder.running() || timer.elapsed() > kStartTimeoutMs) {
            theError = QStringLiteral("parec recorded nothing");
            theRecorder.stop();
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

int PulseServer::stopRecording()
{
    theRecorder.stop();
    return loudest();
}

int PulseServer::loudest() const
{
    QFile file(theFolder + QStringLiteral("/recording.raw"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 2)
        return -1;
    int loudest = 0;
    for (int i = 0; i + 1 < bytes.size(); i += 2) {
        const qint16 sample = qint16(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8));
        loudest = std::max(loudest, std::abs(int(sample)));
    }
    return loudest;
}

bool PulseServer::writeTone(const QString& file, int milliseconds)
{
    const int rate = 44100;
    const quint32 samples = quint32(rate / 1000 * milliseconds);
    QByteArray wav;
    const auto add32 = [&wav](quint32 value) {
        for (int shift = 0; shift < 32; shift += 8)
            wav.append(char((value >> shift) & 0xff));
    };
    const auto add16 = [&wav](quint16 value) {
        wav.append(char(value & 0xff));
        wav.append(char(value >> 8));
    };
    wav.append("RIFF");
    add32(36 + samples * 2);
    wav.append("WAVEfmt ");
    add32(16);
    add16(1); // PCM
    add16(1); // mono
    add32(rate);
    add32(rate * 2);
    add16(2);
    add16(16);
    wav.append("data");
    add32(samples * 2);
    for (quint32 i = 0; i < samples; ++i)
        add16(quint16(qint16(16383 * std::sin(2 * M_PI * 440 * i / rate))));
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(wav) == wav.size();
}
