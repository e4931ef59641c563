// The displays of an X desktop from XRandR: monitor models from EDID blocks (good, short and
// garbage ones), turned and several outputs through the seam where Xvfb cannot turn or add one,
// and a private Xvfb read as it is and after its output's EDID changes; with no X server, or one
// without XRandR, the answer is Qt's screens.

#include "platform/x11/edidmodel.h"
#include "platform/x11/randrdisplaylist.h"

#include "xvfbserver.h"

#include <QtTest>

#include "xconnections.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

namespace {
// A base EDID block: a timing descriptor first, then the product name (or the given bytes).
QByteArray edidBlock(const QByteArray& nameText, int size = 128, bool fixChecksum = true)
{
    QByteArray block(128, '\0');
    const char header[8] = {0, char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), 0};
    block.replace(0, 8, QByteArray(header, 8));
    block[54] = 0x01; // a pixel clock: a timing, not a name
    block[55] = 0x1D;
    if (!nameText.isNull()) {
        block[72 + 3] = char(0xFC);
        QByteArray text = nameText.left(13);
        if (text.size() < 13)
            text += '\n';
        text = text.leftJustified(13, ' ');
        block.replace(72 + 5, 13, text);
    }
    if (fixChecksum) {
        unsigned sum = 0;
        for (int i = 0; i < 127; ++i)
            sum += unsigned(quint8(block[i]));
        block[127] = char((256 - sum % 256) % 256);
    }
    return block.left(size);
}

RandrOutput output(const QString& name, const QRect& geometry, int rotation = RR_Rotate_0, bool primary = false)
{
    RandrOutput out;
    out.name = name;
    out.geometry = geometry;
    out.rotation = rotation;
    out.primary = primary;
    return out;
}
}

class TestDisplayList : public QObject
{
    Q_OBJECT
private slots:
    void monitorNameFromEdid_data();
    void monitorNameFromEdid();
    void rotationsClockwise_data();
    void rotationsClockwise();
    void outputsBecomeDisplays();
    void readsTheServerAndFollowsItsChanges();
    void withoutRandrQtScreensAnswer();
    void withoutAnXServerQtScreensAnswer();
};

void TestDisplayList::monitorNameFromEdid_data()
{
    QTest::addColumn<QByteArray>("edid");
    QTest::addColumn<QString>("name");
    QTest::newRow("named") << edidBlock("VORN T22") << "VORN T22";
    QTest::newRow("thirteen letters, no line feed") << edidBlock("ABCDEFGHIJKLM") << "ABCDEFGHIJKLM";
    QTest::newRow("with an extension block") << edidBlock("VORN T22") + QByteArray(128, '\x11') << "VORN T22";
    QTest::newRow("no name descriptor") << edidBlock(QByteArray()) << "";
    QTest::newRow("short block") << edidBlock("VORN T22", 100) << "";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("wrong checksum") << edidBlock("VORN T22", 128, false) << "";
    QTest::newRow("no header") << QByteArray(128, '\xFC') << "";
    QTest::newRow("control bytes in the name") << edidBlock(QByteArray("VO\x01RN", 5)) << "";
}

void TestDisplayList::monitorNameFromEdid()
{
    QFETCH(QByteArray, edid);
    QFETCH(QString, name);
    QCOMPARE(edidMonitorName(edid), name);
}

void TestDisplayList::rotationsClockwise_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("degrees");
    QTest::newRow("upright") << int(RR_Rotate_0) << 0;
    QTest::newRow("turned left") << int(RR_Rotate_90) << 270;
    QTest::newRow("upside down") << int(RR_Rotate_180) << 180;
    QTest::newRow("turned right") << int(RR_Rotate_270) << 90;
    QTest::newRow("turned right and mirrored") << int(RR_Rotate_270 | RR_Reflect_X) << 90;
}

void TestDisplayList::rotationsClockwise()
{
    QFETCH(int, rotation);
    QFETCH(int, degrees);
    QCOMPARE(RandrDisplayList::clockwiseDegrees(rotation), degrees);
}

void TestDisplayList::outputsBecomeDisplays()
{
    RandrOutput panel = output("DP-1", QRect(1920, 0, 1080, 1920), RR_Rotate_270, true);
    panel.edid = edidBlock("VORN T22");
    const QList<RandrOutput> outputs{output("HDMI-1", QRect(0, 0, 1920, 1080)), panel};
    // Qt's screen of the same output knows the panel the desktop keeps on it.
    DisplayInfo qtScreen;
    qtScreen.id = qHash(QString("HDMI-1"));
    qtScreen.availableGeometry = QRect(0, 30, 1920, 1050);
    const QList<DisplayInfo> displays = RandrDisplayList::displaysOf(outputs, {qtScreen});
    QCOMPARE(displays.size(), 2);
    QCOMPARE(displays.at(0).name, QString("VORN T22"));
    QVERIFY(displays.at(0).primary);
    QCOMPARE(displays.at(0).rotation, 90);
    QCOMPARE(displays.at(0).geometry, QRect(1920, 0, 1080, 1920));
    QCOMPARE(displays.at(0).availableGeometry, displays.at(0).geometry);
    QCOMPARE(displays.at(1).name, QString("HDMI-1"));
    QCOMPARE(displays.at(1).id, qHash(QString("HDMI-1")));
    QCOMPARE(displays.at(1).rotation, 0);
    QCOMPARE(displays.at(1).availableGeometry, QRect(0, 30, 1920, 1050));
    // Neither output told its size: 96 dots per inch stand in, never an empty size.
    QCOMPARE(displays.at(1).physicalSize, QSizeF(508, 285.75));
    QCOMPARE(displays.at(0).physicalSize, QSizeF(285.75, 508));
}

void TestDisplayList::readsTheServerAndFollowsItsChanges()
{
    XvfbServer server(QSize(1280, 1024));
    QVERIFY2(server.start(), qPrintable(server.error()));
    RandrDisplayList list(server.displayName());
    QVERIFY(list.available());
    QList<DisplayInfo> displays = list.displays();
    QCOMPARE(displays.size(), 1);
    QCOMPARE(displays.at(0).geometry, QRect(0, 0, 1280, 1024));
    QCOMPARE(displays.at(0).rotation, 0);
    // Xvfb's output tells 0 mm, as virtual machines' and some projectors' do: the X screen's own
    // millimetres stand in, as another client reads them.
    Display* x = XOpenDisplay(server.displayName().constData());
    QVERIFY(x);
    const int screen = DefaultScreen(x);
    QVERIFY(DisplayWidthMM(x, screen) > 0 && DisplayHeightMM(x, screen) > 0);
    QCOMPARE(displays.at(0).physicalSize, QSizeF(DisplayWidthMM(x, screen), DisplayHeightMM(x, screen)));

    // The monitor's EDID arrives (as when one is plugged in): the next read names its model.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, DefaultRootWindow(x));
    QVERIFY(resources && resources->noutput == 1);
    const RROutput out = resources->outputs[0];
    XRRFreeScreenResources(resources);
    const Atom edid = XInternAtom(x, RR_PROPERTY_RANDR_EDID, False);
    const QByteArray block = edidBlock("VORN T22");
    XRRChangeOutputProperty(x, out, edid, XA_INTEGER, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(block.constData()), block.size());
    XSync(x, False);
    QTRY_COMPARE_WITH_TIMEOUT(list.displays().value(0).name, QString("VORN T22"), 10000);
    QCOMPARE(list.displays().value(0).id, displays.at(0).id);
    XCloseDisplay(x);
}

void TestDisplayList::withoutRandrQtScreensAnswer()
{
    XvfbServer server(QSize(800, 600));
    server.disableExtension("RANDR");
    QVERIFY2(server.start(), qPrintable(server.error()));
    RandrDisplayList list(server.displayName());
    QCOMPARE(list.displays().size(), DisplayList().displays().size());
    QCOMPARE(list.displays().value(0).geometry, DisplayList().displays().value(0).geometry);
}

void TestDisplayList::withoutAnXServerQtScreensAnswer()
{
    xconnections::UnusedDisplay nobody;
    RandrDisplayList list(nobody.name());
    QCOMPARE(list.displays().size(), DisplayList().displays().size());
    QCOMPARE(list.displays().value(0).geometry, DisplayList().displays().value(0).geometry);
}

QTEST_MAIN(TestDisplayList)
#include "tst_displaylist.moc"
