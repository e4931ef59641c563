#include "suitedesktop.h"

#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <X11/Xlib.h>

namespace {
constexpr int kStartMs = 20000;
}

SuiteDesktop::SuiteDesktop() = default;

SuiteDesktop::~SuiteDesktop()
{
    theRecorder.stop();
    theTray.stop();
    if (theOpenbox)
        theOpenbox->stop();
}

bool SuiteDesktop::start()
{
    if (!theDesktop.start()) {
        theError = theDesktop.error();
        return false;
    }
    // Accessibility on, as on a desktop whose user turned it on: the apps find the buttons they
    // act on, and ask nobody to turn it on.
    QDBusInterface status(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.freedesktop.DBus.Properties"));
    const QDBusMessage reply = status.call(QStringLiteral("Set"), QStringLiteral("org.a11y.Status"),
                                           QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(true)));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        theError = QStringLiteral("accessibility could not be turned on: ") + reply.errorMessage();
        return false;
    }
    theOpenbox = std::make_unique<OpenboxServer>(displayName());
    if (!theOpenbox->start()) {
        theError = theOpenbox->error();
        return false;
    }
    return startTray() && startRecorder();
}

bool SuiteDesktop::startTray()
{
    // At the top right, as wide as its icons: the recorder's area stays where the touches go.
    if (!theTray.start(QStringLiteral("trayer"),
                       {"--edge", "top", "--align", "right", "--widthtype", "request", "--SetDockType", "true",
                        "--SetPartialStrut", "false", "--expand", "true"})) {
        theError = theTray.error();
        return false;
    }
    const QDeadlineTimer deadline(kStartMs);
    while (!trayRunning()) {
        if (deadline.hasExpired() || !theTray.running()) {
            theError = QStringLiteral("the system tray (trayer) did not start");
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

bool SuiteDesktop::startRecorder()
{
    const QByteArray log = (theFolder.path() + QStringLiteral("/recorder.log")).toUtf8();
    if (!theRecorder.start(QStringLiteral("/usr/bin/python3"),
                           {QByteArray(VORN_E2E_DIR "/recorderwindow.py"), log, QByteArray::number(kWidth),
                            QByteArray::number(kHeight)})) {
        theError = theRecorder.error();
        return false;
    }
    const QDeadlineTimer deadline(kStartMs);
    while (!lines().contains(QStringLiteral("ready"))) {
        if (deadline.hasExpired() || !theRecorder.running()) {
            theError = QStringLiteral("the recorder window did not show");
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

QStringList SuiteDesktop::lines() const
{
    QFile file(theFolder.path() + QStringLiteral("/recorder.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(8 << 20)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool SuiteDesktop::trayRunning() const
{
    Display* display = XOpenDisplay(displayName().constData());
    if (!display)
        return false;
    const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    const bool owned = XGetSelectionOwner(display, selection) != None;
    XCloseDisplay(display);
    return owned;
}
