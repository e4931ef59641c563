#pragma once

// The main of a widget test that needs a real X server: a private Xvfb of the size, Qt on it
// through xcb, then the test object's functions.

#include "xvfbserver.h"

#include <QApplication>
#include <QSize>
#include <QtTest>

template <class Test>
int runOnXvfb(int argc, char** argv, const QSize& size)
{
    XvfbServer server(size);
    if (!server.start()) {
        qWarning("Xvfb: %s", qPrintable(server.error()));
        return 1;
    }
    qputenv("DISPLAY", server.displayName());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
