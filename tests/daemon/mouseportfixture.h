#pragma once

// The real daemon with one virtual touch device for this process's library, and a probe client
// that reads the mouse-port switch each of its touches carries: the fixture of the apps that turn
// the driver's mouse posting off and on.

#include "daemonfixture.h"
#include "daemonprocess.h"
#include "librarytarget.h"
#include "probeclient.h"

#include "vornapi.h"

#include <QtTest>

#include <memory>

class MousePortFixture
{
public:
    static constexpr unsigned char kTouch = 7;

    // Starts the daemon and the probe and connects the library; a failure fails the calling test
    // (check QTest::currentTestFailed()).
    void start()
    {
        theDaemon = std::make_unique<DaemonProcess>();
        QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
        QCOMPARE(theDaemon->run({"-dbinitonly"}), 0);
        sqlOnFile(theDaemon->databaseFile(), {"insert into vorn_connection (id, id_vorn_controller, connection_key) "
                                              "values (7, 2, 'virtual.a')"});
        QVERIFY(LibraryTarget::useInThisProcess(*theDaemon));
        QVERIFY(theDaemon->start());
        QVERIFY(theProbe.start(theDaemon->port()));
        QVERIFY(theProbe.registerEvents(_EventTypeDigitiserEvent, "0"));
        HXApiOpen();
        QVERIFY(QTest::qWaitFor([] { return HXApiIsDriverConnected() != 0; }, 15000));
        QVERIFY(HXApiSetSetting(0, "monitorsetupmetrics", "0:0:1079:1919:0:0:1079:1919", 1));
        QVERIFY(HXApiSetSettingFromInt(kTouch, "monitor_number", 1, 1));
    }

    void stop()
    {
        HXApiClose();
        theProbe.stop();
        if (theDaemon)
            QVERIFY(theDaemon->stop());
    }

    // The mousePortOff byte of the record of a touch injected now; -1 when none came.
    int mousePortOff()
    {
        const int from = theProbe.records().size();
        if (!HXApiInjectTouch(kTouch, 30000, 30000, 0, 1) || !HXApiInjectTouch(kTouch, 30000, 30000, 0, 0))
            return -1;
        const int index = theProbe.waitForRecord(
            [](const _PointerEvent& r) { return r.type == _EventTypeDigitiserEvent && r.hDevice == kTouch; }, 10000,
            from);
        return index < 0 ? -1 : theProbe.records().at(index).mousePortOff;
    }

    DaemonProcess& daemon() const { return *theDaemon; }

private:
    std::unique_ptr<DaemonProcess> theDaemon;
    ProbeClient theProbe;
};
