// Shows the agent's notification popup, notification area and press-and-hold ring on the X
// server of DISPLAY (run it under xcb), against a daemon of its own, grabs each window as the
// server shows it and saves it as <build folder>/screenshots/xcb-<name>.png. Exits 1 when a
// window cannot be grabbed, its grab is not of the window's size, or it is of one colour.
//   consolescreens        (screenshots.sh runs it under a private Xvfb)

#include "daemonprocess.h"
#include "librarytarget.h"

#include "console/interactivetouchwidget.h"
#include "console/notificationarea.h"
#include "console/notifydialog.h"

#include "vornapiinternal.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {
const int kWaitMs = 15000;

bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > kWaitMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

bool isFlat(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

// Grabs the shown window from the screen and saves it; false, with the reason printed, when the
// grab is wrong.
bool grab(QWidget& window, const QString& name)
{
    if (!QTest::qWaitForWindowExposed(&window, kWaitMs)) {
        std::printf("%s: the window was not shown\n", qPrintable(name));
        return false;
    }
    window.repaint();
    QCoreApplication::processEvents();
    const QPixmap pixmap = window.screen()->grabWindow(window.winId());
    const QImage image = pixmap.toImage();
    const QSize expected = window.size() * window.devicePixelRatioF();
    const QString path = QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + "/screenshots/xcb-" + name + ".png";
    QDir().mkpath(QFileInfo(path).path());
    if (image.isNull() || !image.save(path)) {
        std::printf("%s: no grab saved\n", qPrintable(name));
        return false;
    }
    if (image.size() != expected) {
        std::printf("%s: grab of %dx%d for a window of %dx%d\n", qPrintable(name), image.width(), image.height(),
                    expected.width(), expected.height());
        return false;
    }
    if (isFlat(image)) {
        std::printf("%s: the grab is of one colour\n", qPrintable(name));
        return false;
    }
    std::printf("saved %s\n", qPrintable(path));
    return true;
}

_PointerEvent hold(int percent)
{
    _PointerEvent event{};
    event.type = _EventTypeInteractiveTouch;
    event.hDevice = 7;
    event._pe._interactiveTouchEvent.elapsedTicks = percent;
    event._pe._interactiveTouchEvent.neededTicks = 100;
    return event;
}
}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    Q_INIT_RESOURCE(daemon);
    DaemonProcess daemon("logerrors=y\n");
    if (!daemon.isValid() || !LibraryTarget::useInThisProcess(daemon) || !daemon.start()) {
        std::printf("the daemon did not start: %s\n", qPrintable(daemon.error()));
        return 1;
    }
    HXApiOpen();
    if (!waitFor([] { return HXApiIsDriverConnected() != 0; })) {
        std::printf("no connection to the daemon\n");
        return 1;
    }

    bool ok = true;
    NotifyDialog::stayMs = 60000;
    NotifyDialog::ShowMessage("Touch screen connected: VORN 2218 (USB)", 1);
    NotifyDialog* popup = NotifyDialog::current();
    ok &= waitFor([popup] { return popup->findChild<QFrame*>("frame")->x() == 0; }) && grab(*popup, "notifydialog");
    popup->OnClose();

    QWidget parent;
    NotificationArea area(&parent);
    area.show();
    ok &= grab(area, "notificationarea");
    area.close();

    QCursor::setPos(400, 300);
    InteractiveTouchWidget::DoInteractiveTouch(hold(70));
    InteractiveTouchWidget* ring = InteractiveTouchWidget::current();
    ok &= ring && grab(*ring, "interactivetouchring");
    InteractiveTouchWidget::DoInteractiveTouch(hold(0));

    HXApiClose();
    daemon.stop();
    return ok ? 0 : 1;
}
