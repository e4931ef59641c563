// The text report of a parsed descriptor.

#include "hidfixtures.h"
#include "vorn/hid/hidparser2.h"

#include <QtTest>

class TestHidPrint : public QObject
{
    Q_OBJECT

private slots:
    void noRecords();
    void singleFingerGolden();
    void blockTypes_data();
    void blockTypes();
};

namespace {

const QString kTitle = QStringLiteral("          VORN HID Parser Report\n"
                                      "          ~~~~~~~~~~~~~~~~~~~~~~\n");

QString Head(int reportId, const QString &type)
{
    const QString blanks(32, QLatin1Char(' '));
    return blanks + QStringLiteral("\nReport ID: %1\n").arg(reportId) + blanks
           + QStringLiteral("\n  Report Type            ") + type + QLatin1Char('\n');
}

} // namespace

void TestHidPrint::noRecords()
{
    QCOMPARE(HIDParser2(0, QByteArray()).Print(), kTitle);
}

void TestHidPrint::singleFingerGolden()
{
    const QString expected = kTitle + Head(1, QStringLiteral("Digitiser: Touch-Screen"))
                             + QStringLiteral("  Contact Start Position 8\n"
                                              "  Contact Report Length  6\n"
                                              "  Contacts Per Report    1\n"
                                              "  Contact Count Position 7\n"
                                              "  Packet Length          8\n"
                                              "  Stylus Start           8\n"
                                              "  Stylus Bits            8\n"
                                              "  X Start                16\n"
                                              "  X Bits                 16\n"
                                              "  Y Start                32\n"
                                              "  Y Bits                 16\n"
                                              "  Z Start                -1\n"
                                              "  Z Bits                 -1\n"
                                              "  Max X                  4095\n"
                                              "  Max Y                  4095\n"
                                              "  Max Z                  -1\n"
                                              "  Tip switch pos         0\n"
                                              "  Barrel switch pos      -1\n"
                                              "  Eraser switch pos      -1\n"
                                              "  Invert switch pos      -1\n"
                                              "  In range pos           -1\n")
                             + Head(2, QStringLiteral("Feature: Max Contacts"))
                             + QStringLiteral("\n    V5 Macro [HEX][USB type=CLASS_INTERFACE flags=1 bits=22 req=1 "
                                              "val=0302 idx=0 len=2][END]\n")
                             // The application's contact kind and start carry over to report 2,
                             // whose id byte is measured under the last usage, Contact Count.
                             + Head(2, QStringLiteral("Digitiser: Touch-Screen"))
                             + QStringLiteral("  Contact Start Position 8\n"
                                              "  Contact Report Length  -1\n"
                                              "  Contacts Per Report    1\n"
                                              "  Contact Count Position 0\n"
                                              "  Packet Length          1\n"
                                              "  Stylus Start           -1\n"
                                              "  Stylus Bits            -1\n"
                                              "  X Start                -1\n"
                                              "  X Bits                 -1\n"
                                              "  Y Start                -1\n"
                                              "  Y Bits                 -1\n"
                                              "  Z Start                -1\n"
                                              "  Z Bits                 -1\n"
                                              "  Max X                  -1\n"
                                              "  Max Y                  -1\n"
                                              "  Max Z                  -1\n"
                                              "  Tip switch pos         -1\n"
                                              "  Barrel switch pos      -1\n"
                                              "  Eraser switch pos      -1\n"
                                              "  Invert switch pos      -1\n"
                                              "  In range pos           -1\n");
    QCOMPARE(HIDParser2(0, hidfixtures::SingleFinger().descriptor).Print(), expected);
}

// Which blocks a device's report gets, and the macro line under a feature block.
void TestHidPrint::blockTypes_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<QString>("expectedPart");
    QTest::newRow("device settings")
        << hidfixtures::ParallelTen().descriptor
        << Head(3, QStringLiteral("Feature: Device Settings"))
               + QStringLiteral("\n    V5 Macro [HEX][USB type=CLASS_INTERFACE flags=0 bits=22 req=9 val=0303 idx=0 "
                                "len=3]03 02 00[END]\n");
    QTest::newRow("pen") << hidfixtures::Pen().descriptor
                         << Head(6, QStringLiteral("Digitiser: Pen")) + QStringLiteral("  Contact Start Position 8\n");
    QTest::newRow("mouse as touch screen")
        << hidfixtures::BootMouse().descriptor
        << Head(0, QStringLiteral("Digitiser: Touch-Screen")) + QStringLiteral("  Contact Start Position 0\n");
}

void TestHidPrint::blockTypes()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(QString, expectedPart);
    const QString text = HIDParser2(0, descriptor).Print();
    QVERIFY2(text.contains(expectedPart), qPrintable(text));
}

QTEST_APPLESS_MAIN(TestHidPrint)
#include "tst_hidprint.moc"
