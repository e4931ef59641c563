// The words of the gestures app's windows name what the program does on this desktop: every text,
// tip, title and entry of every window and dialog, and of every option form, names no macOS
// feature, program or key the Linux build does not have; a recorded keystroke shows the keys it
// posts here; the web browsers are those installed here, while the stored values stay as they are.

#include "dialogfakes.h"
#include "settingswindowfakes.h"
#include "fakedriver.h"
#include "platformfakes.h"
#include "screenshot.h"
#include "showntexts.h"

#include "ui_settingswindowactions.h"

#include "vorn-gestures/app/appgestureshell.h"
#include "vorn-gestures/app/logwindow.h"
#include "vorn-gestures/app/pressurecalibrationdialog.h"
#include "vorn-gestures/app/pressvisualizationwindow.h"
#include "vorn-gestures/app/qmainwidget.h"
#include "vorn-gestures/app/settingswindowactions.h"
#include "vorn-gestures/app/settingswindownoactions.h"
#include "vorn-gestures/services/gesturedata.h"
#include "vorn-gestures/services/preferencecache.h"
#include "appkit/kit/changehistorywindow.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUiLoader>
#include <QtTest>

using namespace vorngestures;

namespace {
const QString kMacBrowsers = QStringLiteral("com.apple.Maps/Maps//com.apple.Safari/Safari//com.google.Chrome/Google "
                                            "Chrome//com.operasoftware.Opera/Opera//org.mozilla.firefox/Firefox");

QString stored(const QString& key)
{
    return fakedriver::driver().setting(0, key);
}

void store(const QString& key, const QString& value)
{
    fakedriver::setSetting(0, key, value);
    clearCaches();
}

QStringList listTexts(const QListWidget* list)
{
    QStringList texts;
    for (int k = 0; k < list->count(); ++k)
        texts << list->item(k)->text();
    return texts;
}
} // namespace

class TestGesturesAppWords : public QObject, private SettingsWindowFakes
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void theFullWindowNamesWhatHappensHere_data();
    void theFullWindowNamesWhatHappensHere();
    void everyOptionForm();
    void theOtherWindows();
    void theWebBrowsersAreThoseInstalledHere_data();
    void theWebBrowsersAreThoseInstalledHere();

};

void TestGesturesAppWords::initTestCase()
{
    QVERIFY(theRoot.isValid());
    qputenv("VORN_ROOT", theRoot.filePath(QStringLiteral("root")).toLocal8Bit());
    // The desktop applications installed here: two browsers and an editor.
    const QString applications = theRoot.filePath(QStringLiteral("data/applications"));
    QVERIFY(QDir().mkpath(applications));
    const QList<QPair<QString, QByteArray>> entries{
        {"firefox-esr", "Name=Firefox ESR\nExec=firefox-esr %u\nCategories=Network;WebBrowser;\n"},
        {"org.kde.falkon", "Name=Falkon\nExec=falkon %u\nCategories=Network;WebBrowser;Qt;\n"},
        {"org.gnome.gedit", "Name=Text Editor\nExec=gedit %U\nCategories=GNOME;Utility;TextEditor;\n"}};
    for (const auto& entry : entries) {
        QFile file(applications + "/" + entry.first + ".desktop");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\n" + entry.second);
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(theRoot.filePath(QStringLiteral("data"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(theRoot.filePath(QStringLiteral("none"))));
    GestureShell::setInstance(&theShell);
    vornkit::DialogRunner::setInstance(&theDialogs);
    SettingsWindowActions::theCheckIntervalMs = 20;
}

void TestGesturesAppWords::init()
{
    fakedriver::driver().reset();
    clearCaches();
}

void TestGesturesAppWords::theFullWindowNamesWhatHappensHere_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::newRow("untrusted, with the marks and the offer") << false;
    QTest::newRow("trusted") << true;
}

// Every tab as it is in front, with a keystroke recorded with Ctrl as macOS stores it.
void TestGesturesAppWords::theFullWindowNamesWhatHappensHere()
{
    QFETCH(bool, trusted);
    theAx.trusted = trusted;
    store(QStringLiteral("gesture action Tap"), QStringLiteral("keystroke"));
    store(QStringLiteral("gesture action option Tap keystroke code"), QString::number(40 + 1));
    store(QStringLiteral("gesture action option Tap keystroke modifiers"), QString::number(0x100000 + 1));
    store(QStringLiteral("gesture action option Tap keystroke text"), QStringLiteral("Command K"));
    SettingsWindowActions window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTabWidget* tabs = window.form()->tabWidget;
    QStringList texts;
    for (int k = 0; k < tabs->count(); ++k) {
        tabs->setCurrentIndex(k);
        QApplication::processEvents();
        texts << showntexts::shownTexts(window);
        if (auto* area = tabs->currentWidget()->findChild<QScrollArea*>(); area && !trusted)
            saveScreenshot(*area->widget(), QStringLiteral("gestures-preferences-words-page%1").arg(k + 1));
    }
    const QStringList found = showntexts::macOSNamesIn(texts);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));

    // The names the Linux build has for them, and the keys the keystroke posts here.
    for (const char* name : {"Activities overview", "Show application grid", "Show notifications",
                                "Swipe between workspaces", "Use the on-screen keyboard (onboard)"})
        QVERIFY2(!texts.filter(QString::fromUtf8(name)).isEmpty(), name);
    auto* keystroke = window.form()->tapGroupBox->findChild<QLineEdit*>(QStringLiteral("keystrokeLineEdit"));
    QVERIFY(keystroke);
    QCOMPARE(keystroke->text(), QStringLiteral("Ctrl K"));
    // What is stored stays in the words profiles and peers read.
    QCOMPARE(stored(QStringLiteral("gesture action option Tap keystroke text")), QStringLiteral("Command K"));
    QCOMPARE(stored(QStringLiteral("gesture action Tap")), QStringLiteral("keystroke"));
    QCOMPARE(stored(QStringLiteral("gesture web browsers")), QString());
}

// Each form holds labels it shows only at times (the zoom warnings): all of its texts count.
void TestGesturesAppWords::everyOptionForm()
{
    QStringList texts;
    int forms = 0;
    QDirIterator files(QStringLiteral(":/forms/actions"), {QStringLiteral("*.ui")});
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QUiLoader loader;
        std::unique_ptr<QWidget> form(loader.load(&file));
        QVERIFY2(form, qPrintable(file.fileName()));
        texts << showntexts::allTexts(*form);
        ++forms;
    }
    QCOMPARE(forms, 24);
    const QStringList found = showntexts::macOSNamesIn(texts);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    // The zoom forms' warning points to where the documentation says it.
    QVERIFY(!texts.filter(QStringLiteral("\"Screen zoom and pan\" in vorn-gestures.md")).isEmpty());
}

void TestGesturesAppWords::theOtherWindows()
{
    theAx.trusted = false;
    SettingsWindowNoActions reduced;
    LogWindow log(nullptr, QStringLiteral("VORN Gestures 2.6.8\n"));
    std::unique_ptr<vornkit::ChangeHistoryWindow> history = makeChangeHistoryWindow();
    PressureCalibrationDialog calibration(0);
    PressVisualizationWindow ring;
    QStringList texts;
    for (QWidget* window : {static_cast<QWidget*>(&reduced), static_cast<QWidget*>(&log),
                            static_cast<QWidget*>(history.get()), static_cast<QWidget*>(&calibration),
                            static_cast<QWidget*>(&ring)}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        texts << showntexts::shownTexts(*window);
    }
    calibration.reject();
    QVERIFY(texts.size() > 10);
    const QStringList found = showntexts::macOSNamesIn(texts);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
}

void TestGesturesAppWords::theWebBrowsersAreThoseInstalledHere_data()
{
    QTest::addColumn<QString>("storedList"); // empty: nothing stored
    QTest::addColumn<QStringList>("shown");
    const QStringList installed{"Falkon", "Firefox ESR"};
    QTest::newRow("nothing stored") << "" << installed;
    QTest::newRow("the built-in list of a Mac's profile") << kMacBrowsers << installed;
    QTest::newRow("the user's own list") << "chromium/Chromium//firefox-esr/Firefox ESR"
                                         << QStringList{"Chromium", "Firefox ESR"};
}

void TestGesturesAppWords::theWebBrowsersAreThoseInstalledHere()
{
    QFETCH(QString, storedList);
    QFETCH(QStringList, shown);
    const QString key = QStringLiteral("gesture web browsers");
    if (!storedList.isEmpty())
        store(key, storedList);
    SettingsWindowActions window;
    QCOMPARE(listTexts(window.form()->webBrowsersListWidget), shown);
    QCOMPARE(stored(key), storedList);

    // A removal stores what was shown, less the removed one: never the built-in list's bundles.
    window.form()->webBrowsersListWidget->item(0)->setSelected(true);
    window.form()->webBrowsersRemoveButton->click();
    QCOMPARE(listTexts(window.form()->webBrowsersListWidget), shown.mid(1));
    QVERIFY2(!stored(key).contains(QLatin1String("com.apple")), qPrintable(stored(key)));
    QVERIFY(stored(key).contains(QLatin1String("firefox-esr/Firefox ESR")));
}

QTEST_MAIN(TestGesturesAppWords)
#include "tst_gesturesappwords.moc"
