// The menu-bar status icon without a system tray (offscreen): the image built from the icon's
// sizes for the menu bar's height, the status item made and removed, and a null icon refused.
// The program runs at a device pixel ratio of 1 and, as a second test, of 2 (QT_SCALE_FACTOR).

#include "appkit/trayicon/qtfixedsystemtrayicon.h"

#include <QApplication>
#include <QBitmap>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QtTest>

namespace {
// An icon with one square pixmap of each size, filled with a colour of its own.
QIcon iconOfSizes(const QList<int>& sizes)
{
    QIcon icon;
    for (int size : sizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(QColor::fromHsv(size * 5 % 360, 200, 200));
        icon.addPixmap(pixmap);
    }
    return icon;
}

QRgb colourOfSize(int size)
{
    return QColor::fromHsv(size * 5 % 360, 200, 200).rgb();
}

bool doubleResolution()
{
    return qApp->devicePixelRatio() == 2.0;
}
}

class TestTrayIconClass : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void pixmapForTheMenuBar_data();
    void pixmapForTheMenuBar();
    void imageOfAnIcon();
    void statusItemKeepsImageAndMenu();
    void nullIconKeepsThePreviousImage();
    void pixmapsOfOtherLayoutsAreLeftOut();
};

void TestTrayIconClass::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

void TestTrayIconClass::init()
{
    QtFixedSystemTrayIcon::setMenuBarThickness(QtFixedSystemTrayIcon::kDefaultMenuBarThickness);
}

void TestTrayIconClass::pixmapForTheMenuBar_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("selected"); // the size whose pixmap the icon gives

    QTest::newRow("the tallest that fits") << QList<int>{36, 16, 18} << 18 << 18;
    QTest::newRow("a taller one is passed over") << QList<int>{16, 24} << 20 << 16;
    QTest::newRow("none fits: the shortest") << QList<int>{64, 128} << 18 << 64;
    QTest::newRow("double height") << QList<int>{18, 36} << 36 << 36;
}

void TestTrayIconClass::pixmapForTheMenuBar()
{
    QFETCH(QList<int>, sizes);
    QFETCH(int, height);
    QFETCH(int, selected);
    const QPixmap pixmap = pixmapForMenubarWithHeight(iconOfSizes(sizes), height);
    // At a ratio of 2 half the size is asked for and the icon gives the same pixmap at ratio 2.
    QCOMPARE(pixmap.size(), QSize(selected, selected));
    QCOMPARE(pixmap.toImage().pixel(0, 0), colourOfSize(selected));
}

void TestTrayIconClass::imageOfAnIcon()
{
    // A menu bar 22 points thick takes an 18-point image.
    QtFixedSystemTrayIcon icon;
    icon.setIcon(iconOfSizes({18, 36}));
    QCOMPARE(icon.imageSize(), QSize(18, 18));
    const QList<QPixmap> representations = icon.imageRepresentations();
    if (doubleResolution()) {
        // The 36-pixel image for the double-resolution bar, then one for the height itself.
        QCOMPARE(representations.size(), 2);
        QCOMPARE(representations.at(0).size(), QSize(36, 36));
        QCOMPARE(representations.at(0).toImage().pixel(0, 0), colourOfSize(36));
        QCOMPARE(representations.at(1).toImage().pixel(0, 0), colourOfSize(18));
    } else {
        QCOMPARE(representations.size(), 1);
        QCOMPARE(representations.at(0).size(), QSize(18, 18));
        QCOMPARE(representations.at(0).toImage().pixel(0, 0), colourOfSize(18));
    }

    // A thicker bar takes the larger size.
    QtFixedSystemTrayIcon::setMenuBarThickness(44);
    icon.setIcon(iconOfSizes({18, 36}));
    // At a ratio of 2 the 36-pixel size fits 18 points; at 1 it fits the 40-point image.
    QCOMPARE(icon.imageSize(), doubleResolution() ? QSize(18, 18) : QSize(36, 36));
}

void TestTrayIconClass::statusItemKeepsImageAndMenu()
{
    QtFixedSystemTrayIcon icon;
    QMenu menu;
    menu.addAction("Entry");
    // Nothing is shown before the first show; icon and menu wait for it.
    icon.setContextMenu(&menu);
    icon.setIcon(iconOfSizes({18, 36}));
    QVERIFY(!icon.isVisible());
    icon.show();
    QVERIFY(icon.isVisible());
    QCOMPARE(icon.contextMenu(), &menu);
    icon.hide();
    QVERIFY(!icon.isVisible());
    icon.show();
    QVERIFY(icon.isVisible());
    QCOMPARE(icon.contextMenu(), &menu);
    QCOMPARE(icon.imageSize(), QSize(18, 18));
    // Offscreen there is no system tray: the item is state only.
    QVERIFY(!icon.isInSystemTray());
    icon.setToolTip("tip");
    QCOMPARE(icon.toolTip(), QString("tip"));
}

void TestTrayIconClass::nullIconKeepsThePreviousImage()
{
    QtFixedSystemTrayIcon icon;
    icon.setIcon(iconOfSizes({18, 36}));
    QTest::ignoreMessage(QtWarningMsg, "Error: Trying to set menu bar icon to null icon!");
    icon.setIcon(QIcon());
    QCOMPARE(icon.imageSize(), QSize(18, 18));
    QVERIFY(!icon.imageRepresentations().isEmpty());
}

void TestTrayIconClass::pixmapsOfOtherLayoutsAreLeftOut()
{
    // A one-bit pixmap is no layout of the menu bar's images: the image gets no representation.
    class BitmapEngine : public QIconEngine
    {
    public:
        void paint(QPainter*, const QRect&, QIcon::Mode, QIcon::State) override {}
        QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
        {
            QBitmap bitmap(size);
            bitmap.clear();
            return std::move(bitmap);
        }
        QList<QSize> availableSizes(QIcon::Mode, QIcon::State) const override { return {QSize(18, 18)}; }
        QIconEngine* clone() const override { return new BitmapEngine; }
    };
    QtFixedSystemTrayIcon icon;
    QTest::ignoreMessage(QtWarningMsg, "Could not add QPixmap to NSImage");
    if (doubleResolution())
        QTest::ignoreMessage(QtWarningMsg, "Could not add QPixmap to NSImage");
    icon.setIcon(QIcon(new BitmapEngine));
    QVERIFY(icon.imageRepresentations().isEmpty());
}

QTEST_MAIN(TestTrayIconClass)
#include "tst_trayiconclass.moc"
