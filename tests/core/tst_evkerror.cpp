#include "testframework.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkexception.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkstart.h"

#include <QtTest>

using Args = std::vector<QString>;

class TestEVKError : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestFramework::init(); }

    void defaultErrorIsSuccess();
    void messageMakesTheEntries();
    void emptyMessageCountsAsSuccess();
    void vectorWithoutMessageCountsAsSuccess();
    void throwLogsThePlaceFirst();

    void exceptionMessages_data();
    void exceptionMessages();
    void exceptionAsArgs();
    void exceptionLogsOnlyInAServer();
};

void TestEVKError::defaultErrorIsSuccess()
{
    const EVKError ok;
    QVERIFY(!ok);
    QCOMPARE(static_cast<void*>(ok), nullptr);
    QCOMPARE(QString(ok), QString("ok!"));
    QVERIFY(ok == "ok!");
    QVERIFY(static_cast<const Args&>(ok).empty());
    QCOMPARE(ok.GetFileId(), QString());
}

void TestEVKError::messageMakesTheEntries()
{
    EVKError error("x", "f", 7);
    QVERIFY(!(!error));
    QCOMPARE(static_cast<void*>(error), static_cast<void*>(&error));
    QCOMPARE(static_cast<const Args&>(error), (Args{"msg=x", "file=f", "line=7"}));
    QVERIFY(error == "x");
    QVERIFY(error != "y");
    QVERIFY(!(error != "x"));

    error.SetFileId("12");
    QCOMPARE(static_cast<const Args&>(error).back(), QString("file_id=12"));
    QCOMPARE(error.GetFileId(), QString("12"));

    const EVKError copy = error;
    QCOMPARE(static_cast<const Args&>(copy), static_cast<const Args&>(error));
    QCOMPARE(QString(copy), QString("x"));
}

void TestEVKError::emptyMessageCountsAsSuccess()
{
    const EVKError error("", "f", 1);
    QCOMPARE(static_cast<const Args&>(error).size(), size_t(3));
    QVERIFY(!error);
    QCOMPARE(static_cast<void*>(error), nullptr);
}

void TestEVKError::vectorWithoutMessageCountsAsSuccess()
{
    TestFramework::freshLog(0);
    EVKError error;
    error.SetFileId("3");
    QVERIFY(!error);
    // The "msg" lookup is not optional: it leaves a line.
    QVERIFY(TestFramework::logTexts(EVKLog::GetLogFilePath()).contains("***: EVKArgs::NamedArg missing expected: msg"));
}

void TestEVKError::throwLogsThePlaceFirst()
{
    TestFramework::freshLog(EVKLog::Err);
    try {
        _EVKThrow("Database error", "evkcommon/evksql", 0);
        QFAIL("nothing was thrown");
    } catch (const EVKError& error) {
        QCOMPARE(static_cast<const Args&>(error), (Args{"msg=Database error", "file=evkcommon/evksql", "line=0"}));
    }
    QCOMPARE(TestFramework::logTexts(EVKLog::GetLogFilePath()),
             (QStringList{"ERR: About to throw exception at line #0 in file", "     evkcommon/evksql Database error"}));

    // The thrown error names the calling place.
    try {
        EVKThrow("Internal error");
    } catch (const EVKError& error) {
        QVERIFY(EVKArgs::NamedArg(error, "file", true).endsWith("tst_evkerror.cpp"));
    }
}

void TestEVKError::exceptionMessages_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QStringList>("extras");
    QTest::addColumn<QString>("message");

    QTest::newRow("one placeholder") << 26u << QStringList{"abc"} << "abc not found";
    QTest::newRow("no extras keep the placeholder") << 26u << QStringList{} << "%s not found";
    QTest::newRow("empty extras are left out") << 26u << QStringList{"", "b"} << "b not found";
    QTest::newRow("more extras than placeholders") << 1u << QStringList{"a", "b", "c"} << "Compression library error: a";
    QTest::newRow("extra without placeholder") << 4u << QStringList{"a"} << "Out of memory";
    QTest::newRow("code 0") << 0u << QStringList{} << "OK!";
    QTest::newRow("code 5 has no text") << 5u << QStringList{} << "Unknown error";
    QTest::newRow("code 13 has no text") << 13u << QStringList{"x"} << "Unknown error";
    QTest::newRow("line feeds") << 63u << QStringList{"report.txt"}
                                << "Can not move this file, \nreport.txt already exists.\n\nPlease choose another "
                                   "location or delete the existing file";
    QTest::newRow("inner quotes") << 64u << QStringList{}
                                  << "This folder has content checked out or last revised by another user, only user "
                                     "\"admin\" can delete";
    QTest::newRow("latin-1 extra") << 60u << QStringList{QString::fromUtf8("Zürich")} << QString::fromUtf8("User already logged in at Z") + QChar(0xfffd) + "rich";
}

void TestEVKError::exceptionMessages()
{
    QFETCH(uint, code);
    QFETCH(QStringList, extras);
    QFETCH(QString, message);
    const EVKException exception(code, "f", 3, extras.value(0), extras.value(1), extras.value(2));
    QCOMPARE(exception.OurFormatMessage(), message);
    QCOMPARE(exception.GetCode(), code);
    QVERIFY(!EVKException::IsTransient(code));
    if (extras.isEmpty())
        QCOMPARE(EVKException::OurFormatMessage(code), message);
}

void TestEVKError::exceptionAsArgs()
{
    Args reply{"before=1"};
    EVKException(26, "f", 3, "abc").AsArgs(reply);
    QCOMPARE(reply, (Args{"before=1", "rc=1a", "rc_arg:0=f", "rc_arg:1=3", "rc_arg:2=abc"}));
}

void TestEVKError::exceptionLogsOnlyInAServer()
{
    TestFramework::freshLog(EVKLog::Err);
    EVKException(26, "f", 3, "quiet");
    gIsServer = true;
    EVKException(26, "f", 3, "loud");
    gIsServer = false;
    QCOMPARE(TestFramework::logTexts(EVKLog::GetLogFilePath()), QStringList{"ERR: loud not found"});
}

QTEST_GUILESS_MAIN(TestEVKError)
#include "tst_evkerror.moc"
