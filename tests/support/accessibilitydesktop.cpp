#include "accessibilitydesktop.h"

#include <QDeadlineTimer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {
const QString kLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString kRegistry = QStringLiteral("/usr/libexec/at-spi2-registryd");
constexpr int kStartMs = 15000;

QString supportFile(const char* name)
{
    return QStringLiteral(VORN_TEST_SUPPORT_DIR "/") + QLatin1String(name);
}

QStringList lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(1 << 20)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool waitForName(const QString& name)
{
    const QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired()) {
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value())
            return true;
        QThread::msleep(20);
    }
    return false;
}
}

AccessibilityDesktop::~AccessibilityDesktop()
{
    theWindow.stop();
    theRegistry.stop();
    theLauncher.stop();
    theSession.stop();
    theXvfb.stop();
}

QString AccessibilityDesktop::missing()
{
    for (const QString& program : {kLauncher, kRegistry}) {
        if (!QFileInfo(program).isExecutable())
            return program + QStringLiteral(" is missing: install at-spi2-core");
    }
    return QString();
}

bool AccessibilityDesktop::start()
{
    if (!theXvfb.start()) {
        theError = theXvfb.error();
        return false;
    }
    if (!theSession.start()) {
        theError = theSession.error();
        return false;
    }
    // Before the first session bus connection of this process.
    qputenv("DISPLAY", theXvfb.displayName());
    // The bus launcher keeps its socket under the runtime folder: one of this desktop's own, so
    // that two desktops at once never meet there.
    qputenv("XDG_RUNTIME_DIR", theFolder.path().toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", theSession.address());
    qunsetenv("AT_SPI_BUS_ADDRESS");
    qputenv("GSETTINGS_BACKEND", "memory"); // the launcher keeps its switch off the user's settings
    qunsetenv("NO_AT_BRIDGE");
    qputenv("VORN_TEST_ONBOARD_LOG", (theFolder.path() + QStringLiteral("/onboard.log")).toUtf8());
    if (!QFile::link(supportFile("onboard-standin.py"), onboardFolder() + QStringLiteral("/onboard"))
        && !QFileInfo::exists(onboardFolder() + QStringLiteral("/onboard"))) {
        theError = QStringLiteral("cannot place the onboard stand-in");
        return false;
    }
    return startAccessibilityBus();
}

bool AccessibilityDesktop::startAccessibilityBus()
{
    if (!theLauncher.start(kLauncher, {"--launch-immediately"})) {
        theError = theLauncher.error();
        return false;
    }
    if (!waitForName(QStringLiteral("org.a11y.Bus"))) {
        theError = QStringLiteral("the accessibility bus launcher did not start");
        return false;
    }
    if (!theRegistry.start(kRegistry, {"--use-gnome-session=false"})) {
        theError = theRegistry.error();
        return false;
    }
    return true;
}

void AccessibilityDesktop::stopAccessibilityBus()
{
    theRegistry.stop();
    theLauncher.stop();
}

bool AccessibilityDesktop::restartAccessibilityBus()
{
    stopAccessibilityBus();
    return startAccessibilityBus();
}

bool AccessibilityDesktop::startWindow(const QStringList& arguments)
{
    QFile::remove(theFolder.path() + QStringLiteral("/window.log"));
    QList<QByteArray> list{supportFile("atspiwindow.py").toUtf8(), (theFolder.path() + QStringLiteral("/window.log")).toUtf8()};
    for (const QString& argument : arguments)
        list.append(argument.toUtf8());
    if (!theWindow.start(QStringLiteral("/usr/bin/python3"), list)) {
        theError = theWindow.error();
        return false;
    }
    const QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired() && !windowRecord().contains(QStringLiteral("ready")))
        QThread::msleep(20);
    if (!windowRecord().contains(QStringLiteral("ready"))) {
        theError = QStringLiteral("the test window did not show");
        return false;
    }
    return true;
}

QStringList AccessibilityDesktop::windowRecord() const
{
    return lines(theFolder.path() + QStringLiteral("/window.log"));
}

QString AccessibilityDesktop::onboardFolder() const
{
    return theFolder.path();
}

QStringList AccessibilityDesktop::onboardRecord() const
{
    return lines(theFolder.path() + QStringLiteral("/onboard.log"));
}
