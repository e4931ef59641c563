// The framework's message box in a program with windows: which buttons, icons and default button
// each form offers, the technical view, the test mode, and the title.

#include "guitest.h"
#include "testbootstrap.h"
#include "testframework.h"

#include "evk/client/msgbox.h"
#include "evk/evkcommon/evkinitdatabase.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkstart.h"

#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {
using guitest::imageOf;
using guitest::resourceImage;

// What the box showed when the test's step ran.
struct Seen
{
    QString title;
    QString text;
    bool infoShown = false;
    bool cancelShown = false;
    QString okText;
    QString cancelText;
    QImage infoIcon;
    QString nestedText; // the box the info button opened
};

// Looks at the open box, then answers it with answer (run on it from a timer).
void answerBox(Seen& seen, const std::function<void(MsgBox*)>& answer)
{
    // Call this before opening the box, since the box functions return only after it has been
    // closed. seen is held by reference and must outlive the box, while answer is copied.
    guitest::when([] { return guitest::activeModal<MsgBox>() != nullptr; },
                  [&seen, answer] {
                      MsgBox* box = guitest::activeModal<MsgBox>();
                      seen.title = box->windowTitle();
                      seen.text = box->text->text();
                      seen.infoShown = box->buttonInfo->isVisible();
                      seen.cancelShown = box->buttonCancel->isVisible();
                      seen.okText = box->buttonOk->text();
                      seen.cancelText = box->buttonCancel->text();
                      seen.infoIcon = imageOf(box->buttonInfo->icon(), 32);
                      // Runs last, because it usually closes the box and the values above have to
                      // be read while it is still open.
                      answer(box);
                  });
}

// The key goes to the dialog and not to one of its buttons, so it is the default button that
// responds.
void pressReturn(MsgBox* box)
{
    QTest::keyClick(box, Qt::Key_Return);
}
}

class TestGuiMessageBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { guitest::cancelPending(); }
    void returnAnswersWithTheDefaultButton_data();
    void returnAnswersWithTheDefaultButton();
    void warningOffersTheTechnicalViewForACode();
    void yesNoWithAndWithoutPicture();
    void testModeAcceptsEveryBox();
    void aFailedDatabaseUpdateIsShown();
};

void TestGuiMessageBox::initTestCase()
{
    guitest::startWindowProgram();
    QVERIFY(evkHasGui);
}

void TestGuiMessageBox::returnAnswersWithTheDefaultButton_data()
{
    // Selects the call in the switch of the test below. The word in capitals in a form's name is
    // its default button, so Return gives false for okCANCEL and yesNO and true for YESno.
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("okText");
    QTest::addColumn<bool>("cancelShown");
    QTest::newRow("okCANCEL: Cancel") << 0 << false << "OK" << true;
    QTest::newRow("YESno: Yes") << 1 << true << "Yes" << true;
    QTest::newRow("yesNO: No") << 2 << false << "Yes" << true;
    QTest::newRow("info: OK") << 3 << true << "OK" << false;
}

void TestGuiMessageBox::returnAnswersWithTheDefaultButton()
{
    QFETCH(int, form);
    QFETCH(bool, result);
    QFETCH(QString, okText);
    QFETCH(bool, cancelShown);
    Seen seen;
    bool accepted = false;
    answerBox(seen, [&accepted](MsgBox* box) {
        // info() gives no answer of its own, so the dialog's accepted signal serves as the result
        // for form 3.
        QObject::connect(box, &QDialog::accepted, [&accepted] { accepted = true; });
        pressReturn(box);
    });
    bool answer = false;
    switch (form) {
    case 0: answer = MsgBox::okCANCEL(nullptr, "Proceed?"); break;
    case 1: answer = MsgBox::YESno(nullptr, "Proceed?"); break;
    case 2: answer = MsgBox::yesNO(nullptr, "Proceed?", QPixmap()); break;
    case 3: MsgBox::info(nullptr, "Done.", QString(), 0); answer = accepted; break;
    }
    QCOMPARE(answer, result);
    QCOMPARE(seen.title, QString("VORN Client")); // the program's, not the form's "MISSING"
    QCOMPARE(seen.okText, okText);
    QCOMPARE(seen.cancelShown, cancelShown);
    QVERIFY(!seen.infoShown);
}

void TestGuiMessageBox::warningOffersTheTechnicalViewForACode()
{
    // Code 0: no way to the technical view.
    Seen plain;
    answerBox(plain, pressReturn);
    // The text is recorded in msgboxtesttext even with the test mode off, so it is cleared before
    // each use that is checked.
    msgboxtesttext.clear();
    MsgBox::warning(nullptr, "Nothing to see", "source.cpp", 0);
    QVERIFY(!plain.infoShown);
    QCOMPARE(msgboxtesttext, QString("Nothing to see"));

    // Code 212: the info button opens a box with the technical text, "#", the code and "~".
    Seen outer;
    Seen nested;
    // The step for the nested box is set up before the click that opens it, as click() returns
    // only when the nested box is closed.
    answerBox(outer, [&nested](MsgBox* box) {
        answerBox(nested, [box](MsgBox* inner) {
            pressReturn(inner);
            // The outer box is answered from a timer, after the nested box has closed and its
            // event loop has ended. With box as the context object the timer does nothing if the
            // box is already gone.
            QTimer::singleShot(0, box, [box] { pressReturn(box); });
        });
        box->buttonInfo->click();
    });
    MsgBox::warning(nullptr, "<b>Failed</b>", "../client/request", 212);
    QVERIFY(outer.infoShown);
    QCOMPARE(outer.infoIcon, resourceImage("Info_Bubble_32_n_p.png"));
    QCOMPARE(msgboxtesttext, QString("<b>Failed</b>"));
    // The library's build date, which need not be the day this test was compiled.
    const QRegularExpression expected("^Technical information about this message for tech support use only\n\n"
                                      "\\.\\./client/request#212~[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}$");
    // The pattern allows a blank as the first character of the day, since the compiler's date pads
    // days below 10 that way.
    QVERIFY2(expected.match(nested.text).hasMatch(), qPrintable(nested.text));
    QVERIFY(!nested.infoShown); // the nested box has no technical view of its own
}

void TestGuiMessageBox::yesNoWithAndWithoutPicture()
{
    Seen help;
    answerBox(help, pressReturn);
    MsgBox::yesNO(nullptr, "Delete?", QPixmap());
    // The picture is carried by the info button, whose icon can be read even though the button
    // itself stays hidden in this form.
    QCOMPARE(help.infoIcon, resourceImage("Help_Bubble_32_n_p.png"));
    QCOMPARE(help.cancelText, QString("No"));

    // The size matches the 32 pixels that answerBox asks for, so no scaling gets between the two
    // images.
    QPixmap picture(32, 32);
    picture.fill(Qt::magenta);
    Seen own;
    answerBox(own, pressReturn);
    MsgBox::yesNO(nullptr, "Delete?", picture);
    // Comparing two QImages also compares their formats, so the picture is brought to ARGB32
    // first.
    QCOMPARE(own.infoIcon, picture.toImage().convertToFormat(QImage::Format_ARGB32));
    QVERIFY(!own.infoShown && !help.infoShown);
}

void TestGuiMessageBox::testModeAcceptsEveryBox()
{
    msgboxtestmode = true;
    // Both forms have the refusing button as their default, so true can only come from the test
    // mode.
    QVERIFY(MsgBox::okCANCEL(nullptr, "Answered by itself"));
    QVERIFY(MsgBox::yesNO(nullptr, "Answered by itself", QPixmap()));
    msgboxtestmode = false;
}

void TestGuiMessageBox::aFailedDatabaseUpdateIsShown()
{
    const QString bootstrap = TestFramework::root() + "/bootstrap";
    QVERIFY(TestBootstrap::layFrameworkScripts(bootstrap));
    // The misspelt keyword is intended: the script has to fail as invalid SQL, after the
    // framework's own scripts have been laid out beside it.
    QVERIFY(TestBootstrap::writeScript(bootstrap, "vornbroken", "010_broken.sqlite", "create tabel nonsense\n"));
    TestFramework::freshLog(EVKLog::Err);
    msgboxtestmode = true;
    msgboxtesttext.clear();
    // Stays 0 if nothing is thrown, which the comparison with 1 below then reports.
    int thrown = 0;
    try {
        EVKInitDatabase("vornbroken", bootstrap, false, "server", QString());
    } catch (int code) {
        thrown = code;
    }
    // Reset before the checks, as a failing one leaves the function at once.
    msgboxtestmode = false;
    QCOMPARE(thrown, 1);
    QCOMPARE(msgboxtesttext, QString("Failed updating database"));
    QVERIFY(TestFramework::logTexts(EVKLog::GetLogFilePath()).contains("ERR: Failed updating database"));
}

QTEST_MAIN(TestGuiMessageBox)
#include "tst_guimessagebox.moc"
