// The lenient JSON reader of the gesture data: optional separators, text after the first value,
// the forms it accepts silently and the ones that fail.

#include "vorn-gestures/services/lenientjson.h"

#include <QtTest>

class TestLenientJson : public QObject
{
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void nullAndEmptyTexts();
    void tokens_data();
    void tokens();
};

void TestLenientJson::values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QVariant>("expected");
    const QVariantMap ab{{"a", qulonglong(1)}, {"b", qulonglong(2)}};
    QTest::newRow("members without commas") << "{\"a\": 1\n\"b\": 2}" << true << QVariant(ab);
    QTest::newRow("items without commas") << "[1 2\n3]" << true
                                          << QVariant(QVariantList{qulonglong(1), qulonglong(2), qulonglong(3)});
    QTest::newRow("leading, repeated and trailing commas") << "{,\"a\":1,,\"b\":2,}" << true << QVariant(ab);
    QTest::newRow("commas in an array") << "[,,1,]" << true << QVariant(QVariantList{qulonglong(1)});
    QTest::newRow("text after the value") << "[1] trailing {" << true << QVariant(QVariantList{qulonglong(1)});
    QTest::newRow("a name without its quote") << "{7ab\": 1}" << true << QVariant(QVariantMap{{"ab", qulonglong(1)}});
    QTest::newRow("a repeated name keeps the later value") << "{\"a\": 1, \"a\": 2}" << true
                                                           << QVariant(QVariantMap{{"a", qulonglong(2)}});
    QTest::newRow("a real") << "2.5" << true << QVariant(2.5);
    QTest::newRow("a negative integer") << "-42" << true << QVariant(qlonglong(-42));
    QTest::newRow("beyond 32 bits") << "18446744073709551615" << true << QVariant(qulonglong(18446744073709551615ULL));
    QTest::newRow("an exponent without a point") << "1e5" << true << QVariant(qulonglong(0));
    QTest::newRow("a sign inside a number") << "-1-2" << true << QVariant(qlonglong(0));
    QTest::newRow("a leading plus is no value") << "+5" << false << QVariant();
    QTest::newRow("keywords") << "[true false null]" << true << QVariant(QVariantList{true, false, QVariant()});
    QTest::newRow("a keyword followed by letters alone") << "trueish" << true << QVariant(true);
    QTest::newRow("a keyword followed by letters in an array") << "[trueish]" << false << QVariant(QVariantList());
    QTest::newRow("escapes") << "\"a\\\"\\/\\\\\\b\\f\\n\\r\\t\\u00e9\"" << true
                             << QVariant(QString("a\"/\\\b\f\n\r\t\u00e9"));
    QTest::newRow("an unknown escape leaves nothing") << "\"a\\qb\"" << true << QVariant(QString("ab"));
    QTest::newRow("a \\u of non-hex characters") << "\"\\uzzzz\"" << true << QVariant(QString(QChar(0)));
    QTest::newRow("a short \\u") << "\"\\u12" << false << QVariant();
    QTest::newRow("an unclosed string") << "\"abc" << false << QVariant();
    QTest::newRow("an unclosed object") << "{\"a\": 1" << false << QVariant(QVariantMap());
    QTest::newRow("a member without a colon") << "{\"a\" 1}" << false << QVariant(QVariantMap());
    QTest::newRow("a failed item empties the array") << "[1, +2]" << false << QVariant(QVariantList());
    QTest::newRow("a nested failure empties the outer object") << "{\"a\": [1, }" << false << QVariant(QVariantMap());
    QTest::newRow("a closing bracket first") << "]" << false << QVariant();
}

void TestLenientJson::values()
{
    QFETCH(QString, text);
    QFETCH(bool, success);
    QFETCH(QVariant, expected);
    bool ok = false;
    const QVariant value = parseJson(text, ok);
    QCOMPARE(ok, success);
    QCOMPARE(value, expected);
    QCOMPARE(value.userType(), expected.userType());
}

void TestLenientJson::nullAndEmptyTexts()
{
    bool ok = false;
    QVERIFY(!parseJson(QString(), ok).isValid());
    QVERIFY(ok);
    QVERIFY(!parseJson(QString(""), ok).isValid());
    QVERIFY(!ok);
}

void TestLenientJson::tokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("token");
    QTest::addColumn<int>("indexAfter");
    QTest::newRow("white space first") << " \t\r\n{" << int(JsonTokenObjectOpen) << 5;
    QTest::newRow("end of text") << "  " << int(JsonTokenNone) << 2;
    QTest::newRow("a number stays to be read") << "-1" << int(JsonTokenNumber) << 1;
    QTest::newRow("false") << "false" << int(JsonTokenFalse) << 5;
    QTest::newRow("f without false") << "fals" << int(JsonTokenNone) << 0;
    QTest::newRow("fewer than four left") << "tru" << int(JsonTokenNone) << 0;
    QTest::newRow("a character above Latin-1") << QString(QChar(0x017B)) + "xxxx" << int(JsonTokenNone) << 0;
    QTest::newRow("a form feed is no white space") << "\f{" << int(JsonTokenNone) << 0;
}

void TestLenientJson::tokens()
{
    QFETCH(QString, text);
    QFETCH(int, token);
    QFETCH(int, indexAfter);
    int index = 0;
    QCOMPARE(nextJsonToken(text, index), token);
    QCOMPARE(index, indexAfter);
}

QTEST_GUILESS_MAIN(TestLenientJson)
#include "tst_lenientjson.moc"
