/*
 * Drives the fake USB daemon as a blocking text protocol: a call becomes one line on the daemon's
 * input, and its prefixed output lines are the reply. Everything sent goes through command(),
 * which collects lines until the matching "done". Above it, ask() picks out one reported value and
 * done() looks for an error line. The QProcess is only referenced, so it must outlive this object.
 */
#include "fakeusbhost.h"

#include <QElapsedTimer>

namespace {
const QString kPrefix = QStringLiteral("fakeusb: ");
const int kCommandWaitMs = 5000;

QString Hex(int value)
{
    return QString::number(value, 16);
}
}

FakeUsbHost::FakeUsbHost(QProcess& daemon)
    : theDaemon(daemon)
{
}

QString FakeUsbHost::program()
{
    return QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + QStringLiteral("/tests/usb/vornfakeusb");
}

QStringList FakeUsbHost::command(const QString& line)
{
    // The end marker holds just the command's first word: "plug eef 7224 1 1 0501" ends at "done
    // plug".
    theDaemon.write((line + QLatin1Char('\n')).toUtf8());
    const QString finished = QStringLiteral("done ") + line.section(QLatin1Char(' '), 0, 0);
    QStringList said;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kCommandWaitMs) {
        while (theDaemon.canReadLine()) {
            const QString text = QString::fromUtf8(theDaemon.readLine()).trimmed();
            // Lines without the prefix are dropped, so the daemon's other output can be mixed in.
            if (!text.startsWith(kPrefix))
                continue;
            if (text.mid(kPrefix.size()) == finished)
                return said;
            said << text.mid(kPrefix.size());
        }
        // Short waits let the loop recheck the time limit; on expiry the caller gets the lines
        // collected so far.
        theDaemon.waitForReadyRead(50);
    }
    return said;
}

int FakeUsbHost::plug(int vendorId, int productId, int port, const QByteArray& reportDescriptor,
                      const QString& manufacturer)
{
    // IDs go out in hexadecimal, the port in decimal, the bus fixed at 1. Trimming removes the
    // space left by an empty manufacturer.
    const QString id = ask(QStringLiteral("plug %1 %2 1 %3 %4 %5")
                               .arg(Hex(vendorId), Hex(productId))
                               .arg(port)
                               .arg(QString::fromLatin1(reportDescriptor.toHex()), manufacturer)
                               .trimmed(),
                           QStringLiteral("plugged"));
    return id.toInt();
}

QStringList FakeUsbHost::setups(int id)
{
    // Skipping empty parts makes an empty reply an empty list, not one blank entry.
    return ask(QStringLiteral("setups %1").arg(id), QStringLiteral("setups")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

void FakeUsbHost::clear()
{
    command(QStringLiteral("clear"));
}

bool FakeUsbHost::emulate(int id, const QString& family)
{
    return ask(QStringLiteral("emulate %1 %2").arg(id).arg(family), QStringLiteral("emulating")) == family;
}

QByteArray FakeUsbHost::memory(int id, int address, int count)
{
    // Address and count are both hexadecimal: 16 bytes at 0x80 of device 1 is "memory 1 80 10".
    return QByteArray::fromHex(
        ask(QStringLiteral("memory %1 %2 %3").arg(id).arg(Hex(address), Hex(count)), QStringLiteral("memory")).toLatin1());
}

bool FakeUsbHost::store(int id, int address, const QByteArray& bytes)
{
    return done(QStringLiteral("store %1 %2 %3").arg(id).arg(Hex(address), QString::fromLatin1(bytes.toHex())));
}

bool FakeUsbHost::fault(int id, const QString& name, bool on)
{
    return done(QStringLiteral("fault %1 %2 %3").arg(id).arg(name, on ? QStringLiteral("on") : QStringLiteral("off")));
}

QStringList FakeUsbHost::seen(int id)
{
    return ask(QStringLiteral("seen %1").arg(id), QStringLiteral("seen")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QString FakeUsbHost::ask(const QString& line, const QString& word)
{
    for (const QString& said : command(line)) {
        // The word must stand alone or precede a space, so a longer word sharing its beginning
        // doesn't match.
        if (said == word || said.startsWith(word + QLatin1Char(' ')))
            return said.mid(word.size() + 1);
    }
    return QString();
}

bool FakeUsbHost::done(const QString& line)
{
    for (const QString& said : command(line)) {
        if (said.startsWith(QLatin1String("error ")))
            return false;
    }
    return true;
}
