// The paint widget on a screen with a fractional device pixel ratio (1.5): its canvas holds the
// whole widget, so a stroke at the far corner is kept.

#include "vorn-test/qtpaintwidget.h"

#include <QApplication>
#include <QtTest>

using namespace vorntest;

class TestVorntestScaled : public QObject
{
    Q_OBJECT
private slots:
    void canvasCoversTheWidget();
};

void TestVorntestScaled::canvasCoversTheWidget()
{
    QCOMPARE(qApp->devicePixelRatio(), 1.5);
    QtPaintWidget widget;
    widget.resize(600, 400);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QVERIFY(widget.canvas().width() >= 600 * 1.5);
    QVERIFY(widget.canvas().height() >= 400 * 1.5);
    widget.addTouch(1, 0, TouchPosition{QPointF(0.99, 0.99), QVariant()}, "touch", LabelAbove, -1, false);
    QCoreApplication::sendPostedEvents(&widget, 0);
    QCOMPARE(widget.canvas().pixelColor(int(594 * 1.5), int(396 * 1.5)), QtPaintWidget::kTouchColours.first());
}

int main(int argc, char* argv[])
{
    // Before the application object, which reads it.
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication application(argc, argv);
    TestVorntestScaled test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vorntestscaled.moc"
