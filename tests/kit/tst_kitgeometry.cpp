// The kit's number, rectangle, hash and text-layout helpers.

#include "appkit/kit/kitgeometry.h"
#include "appkit/kit/kithash.h"
#include "appkit/kit/textlayout.h"

#include <QApplication>
#include <QColor>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTest>

using namespace vornkit;

class TestKitGeometry : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void rectangles();
    void distanceCountsTheInclusiveEdges();
    void variantHashes_data();
    void variantHashes();
    void wrapping();
    void truncation();
    void alignedPaths();
};

void TestKitGeometry::numbers_data()
{
    QTest::addColumn<double>("result");
    QTest::addColumn<double>("expected");
    QTest::newRow("percent between equal bounds") << percent(5, 3, 3) << 0.0;
    QTest::newRow("percent at the low bound") << percent(0, 0, 10) << 0.0;
    QTest::newRow("percent past the high bound") << percent(15, 0, 10) << 1.5;
    QTest::newRow("clampInt with low above high gives high") << double(clampInt(5, 10, 0)) << 0.0;
    QTest::newRow("clampDouble inside") << clampDouble(0.5, 0, 1) << 0.5;
    QTest::newRow("interpolate beyond 1") << interpolate(2, 10, 20) << 30.0;
    QTest::newRow("easeIn limits t") << easeIn(2, 3) << 1.0;
    QTest::newRow("easeOut at half, square") << easeOut(0.5, 2) << 0.75;
    QTest::newRow("polar 90 degrees points up") << polarPoint(10, 90).y() << -10.0;
}

void TestKitGeometry::numbers()
{
    QFETCH(double, result);
    QFETCH(double, expected);
    QVERIFY2(qAbs(result - expected) < 1e-9, qPrintable(QString::number(result)));
}

void TestKitGeometry::rectangles()
{
    QCOMPARE(rectCenteredAt(QPoint(10, 10), 5), QRect(8, 8, 5, 5));
    QCOMPARE(rectCenteredAt(QPoint(10, 10), QSize(6, 0)), QRect(7, 7, 6, 6));
    QCOMPARE(rectCenteredAt(QPoint(11, 11), 18), QRect(2, 2, 18, 18));
    QCOMPARE(rectCenteredAt(QPointF(10, 10), 5.0), QRectF(7.5, 7.5, 5, 5));
    QCOMPARE(scaleRectAboutCenter(QRectF(0, 0, 10, 0), 2, 2), QRectF(-5, -10, 20, 20));
    QCOMPARE(rectBetweenPoints(QPointF(5, 5), QPointF(2, 1)), QRectF(5, 5, -3, -4));
    QCOMPARE(pointDistance(QPoint(0, 0), QPoint(3, 4)), 5.0);
}

void TestKitGeometry::distanceCountsTheInclusiveEdges()
{
    const QRect rect(0, 0, 10, 10); // right() is 9
    QCOMPARE(rectDistanceFromPoint(rect, QPoint(9, 5)), 0.0);
    QCOMPARE(rectDistanceFromPoint(rect, QPoint(10, 5)), 1.0);
    QCOMPARE(rectDistanceFromPoint(rect, QPoint(12, 13)), 5.0);
    QVERIFY(isSelfOrAncestor(this, this));
    QVERIFY(!isSelfOrAncestor(this, nullptr));
    QVERIFY(metaObjectInherits(&QApplication::staticMetaObject, &QObject::staticMetaObject));
    QVERIFY(!metaObjectInherits(&QObject::staticMetaObject, &QApplication::staticMetaObject));
}

void TestKitGeometry::variantHashes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<uint>("seed");
    QTest::addColumn<uint>("expected");
    QTest::addColumn<QString>("warning");
    QTest::newRow("int") << QVariant(-1) << 5u << (uint(-1) ^ 5u) << QString();
    QTest::newRow("bool") << QVariant(true) << 2u << 3u << QString();
    QTest::newRow("64-bit folds its high half")
        << QVariant(qulonglong(1) << 32) << 0u << uint((((quint64(1) << 32) >> 31) ^ (quint64(1) << 32)) & 0xFFFFFFFF)
        << QString();
    QTest::newRow("size ignores the seed") << QVariant(QSize(6, 3)) << 99u << 5u << QString();
    QTest::newRow("string") << QVariant(QStringLiteral("ab")) << 7u << ::qHash(QStringLiteral("ab"), 7u) << QString();
    QTest::newRow("rect is known but unsupported") << QVariant(QRect(1, 2, 3, 4)) << 0u << 0u
                                                 << QStringLiteral("known but unsupported");
    QTest::newRow("colour is unsupported") << QVariant(QColor(Qt::red)) << 0u << 0xFFFFFFFFu
                                         << QStringLiteral("unsupported QVariant type");
    QTest::newRow("null string") << QVariant(QString()) << 0u << 0u << QStringLiteral("invalid or null");
}

void TestKitGeometry::variantHashes()
{
    QFETCH(QVariant, value);
    QFETCH(uint, seed);
    QFETCH(uint, expected);
    QFETCH(QString, warning);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    QCOMPARE(vornkit::qHash(value, seed), expected);
}

void TestKitGeometry::wrapping()
{
    const QFont font(QStringLiteral("DejaVu Sans"), 12);
    const QFontMetrics metrics(font);
    const double twoWords = metrics.horizontalAdvance(QStringLiteral("abc def"));
    QCOMPARE(wrapTextToWidth(QStringLiteral("abc def ghi"), metrics, twoWords),
             QStringList({QStringLiteral("abc def"), QStringLiteral("ghi")}));
    // A word wider than the line is broken inside, at least one character per line.
    const QStringList broken = wrapTextToWidth(QStringLiteral("abcdefgh"), metrics,
                                               metrics.horizontalAdvance(QStringLiteral("abc")));
    QVERIFY(broken.size() >= 3);
    QCOMPARE(broken.join(QString()), QStringLiteral("abcdefgh"));
    for (const QString& line : broken)
        QVERIFY(!line.isEmpty());
    QCOMPARE(wrapTextToWidth(QStringLiteral("W"), metrics, 1), QStringList({QStringLiteral("W"), QString()}));
    QVERIFY(wrapTextToWidth(QStringLiteral("abc"), metrics, 0).isEmpty());

    QPainterPath path;
    buildTextPath(path, font, 1, 32, QStringLiteral("abc"), QRectF(0, 0, 0, 100));
    QVERIFY(path.isEmpty());
    QCOMPARE(countWordsThatFit({QStringLiteral("a")}, metrics, 1000), 0);
    QCOMPARE(countWordsThatFit({QStringLiteral("a"), QStringLiteral("b")}, metrics, 1000), 1);
}

void TestKitGeometry::truncation()
{
    const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 12));
    const double width = metrics.horizontalAdvance(QStringLiteral("abc def"));
    QStringList lines = wrapTextToWidth(QStringLiteral("abc def ghi jkl mno pqr"), metrics, width);
    QVERIFY(lines.size() >= 3);
    truncateLinesToHeight(lines, metrics, 2 * metrics.height(), width);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(1).endsWith(QLatin1String("...")));
    QVERIFY(metrics.horizontalAdvance(lines.at(1)) < width);

    QStringList empty{QStringLiteral("abc"), QString()};
    truncateLinesToHeight(empty, metrics, 2 * metrics.height(), width);
    QCOMPARE(empty.last(), QString());
    QStringList none{QStringLiteral("abc")};
    truncateLinesToHeight(none, metrics, metrics.height() - 1, width);
    QVERIFY(none.isEmpty());
}

void TestKitGeometry::alignedPaths()
{
    const QFont font(QStringLiteral("DejaVu Sans"), 12);
    const QFontMetrics metrics(font);
    const double width = metrics.horizontalAdvance(QStringLiteral("abc def"));
    const QRectF rect(10, 20, width, 200);
    // Two lines at the bottom: the last one's glyphs end above rect.bottom − descent + a little.
    QPainterPath bottom;
    buildTextPath(bottom, font, 1, 64, QStringLiteral("abc def ghi"), rect);
    const double baseline = rect.top() + rect.height() - metrics.descent();
    QVERIFY(qAbs(bottom.boundingRect().bottom() - baseline) <= metrics.descent() + 1);
    QVERIFY(bottom.boundingRect().top() >= baseline - 2 * metrics.height());
    // Justify: the first word starts at the left edge and the last ends at the right edge.
    const QRectF wide(0, 0, 300, 50);
    QPainterPath justified;
    buildTextPath(justified, font, 8, 32, QStringLiteral("ab cd ef"), wide);
    QVERIFY(justified.boundingRect().left() < 3);
    QVERIFY(qAbs(justified.boundingRect().right() - 300) < 3);
    QPainterPath single;
    buildTextPath(single, font, 8, 32, QStringLiteral("ab"), wide);
    QVERIFY(single.boundingRect().right() < 50);
}

QTEST_MAIN(TestKitGeometry)
#include "tst_kitgeometry.moc"
