// The TUIO app's settings dialog and change-history window against the fake driver and the
// platform fakes: what it shows, what OK writes and in which order, the gestures-app and
// accessibility watches, the application list and the uninstall.

#include "fakevornapi.h"
#include "screenshot.h"
#include "showntexts.h"
#include "tuioplatformfakes.h"

#include "vorn-tuio/app/changehistorywindow.h"
#include "vorn-tuio/app/settingsdialog.h"
#include "vorn-tuio/tuiocore.h"
#include "vorn-tuio/tuioprefs.h"
#include "vorn-tuio/tuiosystem.h"

#include "appkit/kit/applicationchooser.h"
#include "appkit/kit/dialogrunner.h"
#include "platform/pathmapper.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace vorntuio;
using fakeapi::FakeDriver;

namespace {

// Answers the dialog's questions: the picker with files, the uninstall question with a button.
class ScriptedDialogs : public vornkit::DialogRunner
{
public:
    // What the file picker returns; an empty list stands for a cancelled picker.
    QStringList files;
    QString clickText = QStringLiteral("Cancel");
    // The title or text of each dialog run so far, oldest first, so a test can check what was
    // asked and how often.
    QStringList captions;
    QString screenshotName; // the message boxes' picture, when set

    // Stands in for the modal loop: it answers at once from the script and returns, so code that
    // opens a dialog carries on without a user. A dialog that is neither a picker nor a chooser
    // has to be a message box.
    int exec(QDialog& dialog) override
    {
        if (auto* picker = qobject_cast<QFileDialog*>(&dialog)) {
            captions << picker->windowTitle();
            return files.isEmpty() ? QDialog::Rejected : QDialog::Accepted;
        }
        if (auto* chooser = qobject_cast<vornkit::ApplicationChooser*>(&dialog)) {
            captions << chooser->windowTitle();
            return applications.isEmpty() ? QDialog::Rejected : QDialog::Accepted;
        }
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        captions << box->text();
        if (!screenshotName.isEmpty()) {
            // The box is shown just for the picture and hidden again before a button is clicked,
            // as the answer must come from the click.
            box->show();
            saveScreenshot(*box, screenshotName);
            box->hide();
        }
        // Clicking the real button lets the message box set its own result and clicked button. If
        // no button has the text, nothing is clicked and the result stays as it was.
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == clickText)
                button->click();
        }
        return box->result();
    }
    QStringList selectedFiles(QFileDialog&) override { return files; }
    QStringList selectedApplications(vornkit::ApplicationChooser&) override { return applications; }
    QStringList applications; // desktop-file ids
};

// A row for the fake process table. With it there the dialog locks mouse emulation; without it the
// lock goes.
ProcessInfo gesturesProcess()
{
    ProcessInfo process;
    process.pid = 4242;
    process.name = QStringLiteral("VORN Gestures");
    process.realUid = 1000;
    return process;
}

} // namespace

// The fake driver with three devices (two of one name, on two USB ports), the platform fakes and
// a dialog runner.
struct SettingsFixture : TuioPlatformFakes
{
    // Declared before its guard, which holds its address, and so destroyed after it.
    FakeUserIdentity users;
    ScopedPlatformFake<UserIdentity> usersGuard{&users};
    ScriptedDialogs dialogs;
    std::unique_ptr<TuioCore> core;

    SettingsFixture()
    {
        FakeDriver& driver = FakeDriver::instance();
        // The driver is one object shared by the tests, so values and recorded writes of the test
        // before have to go first.
        driver.reset();
        driver.setDevices({1, 2, 5}, {1, 2, 5});
        driver.setSetting(1, "device_name", "Left screen");
        driver.setSetting(2, "device_name", "Left screen");
        driver.setSetting(5, "device_name", "Wall");
        driver.setSetting(1, "location", "bus:0001-port:0002");
        driver.setSetting(2, "location", "bus:0001-port:0003");
        // Handle 0 is the global scope; the other handles are devices. Device 1 gets no TUIO
        // values at all, so its row shows the defaults: enabled, with host 127.0.0.1.
        driver.setSetting(0, kTuioHost, "10.0.0.7");
        driver.setSetting(0, kTuioPort, "3333");
        driver.setSetting(0, kTuioMouseEmulation, "1");
        driver.setSetting(0, kTuioNoMouseApps, "Safari/Mail");
        driver.setSetting(2, kTuioServerEnabled, "1");
        driver.setSetting(2, kTuioHost, "127.0.0.1");
        driver.setSetting(2, kTuioPort, "4444");
        driver.setSetting(5, kTuioServerEnabled, "0");
        core = std::make_unique<TuioCore>();
        vornkit::DialogRunner::setInstance(&dialogs);
        setOSXMinorVersionNumber(kHostOSXMinorVersion);
    }
    ~SettingsFixture()
    {
        // These four are process-wide and outlive the fixture. Left alone, the runner would point
        // to a destroyed object, and the next test would inherit an override, an OS version or a
        // program path.
        vornkit::DialogRunner::setInstance(nullptr);
        clearPrefOverrides();
        setOSXMinorVersionNumber(kHostOSXMinorVersion);
        PathMapper::setRunningExecutable(QString());
    }
    template <class T>
    static T* child(QWidget& dialog, const char* name)
    {
        // Widgets are found by object name, so renaming one in the dialog stops a debug build at
        // the assert.
        T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
        Q_ASSERT(widget);
        return widget;
    }
    static void clickOk(QWidget& dialog)
    {
        // Goes through the real button, so the test takes the same way to the dialog's saving code
        // as a user does.
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    }
};

class TestTuioSettings : public QObject
{
    Q_OBJECT

private slots:
    void okWritesInOrderAndKeepsOverrides();
    void cancelWritesNothing();
    void deviceRowsPerDevice();
    void gesturesAppLocksMouseEmulation();
    void accessibilityGatesHidingTheCursor();
    void loginItemsForAllUsers();
    void loginItemsForAllUsersWithoutRootAreSaid();
    void applicationList();
    void uninstall();
    void changeHistoryWindow();
    void screenshot();
    void theWordsAreThisDesktops();
};

void TestTuioSettings::okWritesInOrderAndKeepsOverrides()
{
    SettingsFixture f;
    // Set before the dialog is built, because the field takes its text and its disabled state from
    // the override: 4000 is shown although 3333 is stored.
    setPrefOverride(kTuioPort, 4000);
    SettingsDialog dialog;
    auto* port = f.child<QLineEdit>(dialog, "tuioPortLineEdit");
    QCOMPARE(port->text(), QStringLiteral("4000"));
    QVERIFY(!port->isEnabled());
    QCOMPARE(f.child<QLineEdit>(dialog, "tuioHostLineEdit")->text(), QStringLiteral("10.0.0.7"));
    QCOMPARE(f.child<QCheckBox>(dialog, "iconCheckBox")->text(), QStringLiteral("Show icon in the system tray"));

    f.child<QLineEdit>(dialog, "tuioHostLineEdit")->setText(QStringLiteral("10.0.0.8"));
    QSignalSpy finished(&dialog, &QDialog::finished);
    SettingsFixture::clickOk(dialog);
    QCOMPARE(finished.value(0).value(0).toInt(), int(QDialog::Accepted));

    // Turns the recorded writes into lines of handle, name and value, so that one comparison
    // checks content and order. The values set by the fixture are not among them.
    QStringList written;
    for (const auto& write : FakeDriver::instance().settingWrites())
        written << QStringLiteral("%1 %2").arg(write.first).arg(write.second);
    QCOMPARE(written, QStringList({
                          "0 tuio host = 10.0.0.8",
                          "0 tuio mouse emulation = 1",
                          "0 tuio apps without mouse emulation = Safari/Mail",
                          "0 tuio hide cursor = 0",
                          "0 tuio send packets at vorn rate = 0",
                          "0 tuio show icon = 1",
                          "0 tuio displays have own host = 0",
                          "1 tuio server enabled = 1",
                          "1 tuio host = 127.0.0.1",
                          "1 tuio port = 4000",
                          "2 tuio server enabled = 1",
                          "2 tuio host = 127.0.0.1",
                          "2 tuio port = 4000", // the override holds for every scope
                          "5 tuio server enabled = 0",
                          "5 tuio host = 127.0.0.1",
                          "5 tuio port = 4000",
                          "0 tuio divide x axis = 0",
                      }));
    // The expected list has no global port line: an overridden global value is shown but not
    // written, so the stored 3333 outlasts the override.
    QCOMPARE(FakeDriver::instance().setting(0, kTuioPort), QStringLiteral("3333"));
    // The login items were set between the hide-cursor and the packet-rate writes.
    QCOMPARE(f.loginItems.changes, QStringList());
}

void TestTuioSettings::cancelWritesNothing()
{
    SettingsFixture f;
    SettingsDialog dialog;
    f.child<QLineEdit>(dialog, "tuioHostLineEdit")->setText(QStringLiteral("changed"));
    f.child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    // Also shows that building the dialog, with its defaults and device rows, writes nothing by
    // itself.
    QVERIFY(FakeDriver::instance().settingWrites().isEmpty());
    QVERIFY(f.loginItems.changes.isEmpty());
}

void TestTuioSettings::deviceRowsPerDevice()
{
    SettingsFixture f;
    SettingsDialog dialog;
    QWidget* contents = dialog.findChild<QWidget*>("tuioIndividualScrollAreaContents");
    const QList<QCheckBox*> boxes = contents->findChildren<QCheckBox*>();
    QStringList rows;
    for (QCheckBox* box : boxes)
        rows << box->text();
    // Routing sends each device to its own target: each has a row, namesakes told apart.
    QCOMPARE(rows, QStringList({"Left screen (device 1, bus:0001-port:0002)",
                                "Left screen (device 2, bus:0001-port:0003)", "Wall"}));
    // Device 1 has no stored switch and counts as on, device 2 is stored as on and device 5 as
    // off.
    QVERIFY(boxes.at(0)->isChecked() && boxes.at(1)->isChecked() && !boxes.at(2)->isChecked());
    const QList<QLineEdit*> edits = contents->findChildren<QLineEdit*>();
    // Two fields per row: row i has its host at 2i and its port at 2i + 1. Device 2 is row 1, so
    // its fields are 2 and 3; the wall, row 2, has 4 and 5. The labels count the same way.
    QCOMPARE(edits.size(), 6);
    QCOMPARE(edits.at(2)->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(edits.at(3)->text(), QStringLiteral("4444"));
    QVERIFY(edits.at(0)->isEnabled() && edits.at(2)->isEnabled());
    QVERIFY(!edits.at(4)->isEnabled() && !edits.at(5)->isEnabled());
    const QList<QLabel*> labels = contents->findChildren<QLabel*>();
    QCOMPARE(labels.at(5)->text(), QStringLiteral("  Port:"));
    QVERIFY(!labels.at(4)->isEnabled() && !labels.at(5)->isEnabled());
    // The fields follow the box at once, without waiting for OK.
    boxes.at(2)->setChecked(true);
    QVERIFY(edits.at(5)->isEnabled());

    // Tab order: own-hosts box, each row's box, host and port, then the global fields.
    const auto nextTabStop = [](QWidget* widget) {
        // The focus chain also holds widgets that Tab passes over, such as labels, so the walk
        // goes on to the next one that takes Tab. It steps before it tests, or it would stop at
        // its start.
        do
            widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus));
        return widget;
    };
    QCOMPARE(nextTabStop(f.child<QCheckBox>(dialog, "displaysUseOwnHostsCheckBox")), boxes.at(0));
    QCOMPARE(nextTabStop(edits.at(1)), boxes.at(1));
    QCOMPARE(nextTabStop(edits.at(3)), boxes.at(2));
    QCOMPARE(nextTabStop(edits.at(5)), f.child<QLineEdit>(dialog, "tuioHostLineEdit"));

    // Per-device targets switch the page.
    auto* stack = f.child<QStackedWidget>(dialog, "hostAndPortStackedWidget");
    // Page 0 has the single global target, page 1 the rows of the devices.
    QCOMPARE(stack->currentIndex(), 0);
    f.child<QCheckBox>(dialog, "displaysUseOwnHostsCheckBox")->setChecked(true);
    QCOMPARE(stack->currentIndex(), 1);

    // Each namesake's row edits its own device's target.
    edits.at(0)->setText(QStringLiteral("10.1.1.1"));
    edits.at(1)->setText(QStringLiteral("5001"));
    boxes.at(1)->setChecked(false);
    SettingsFixture::clickOk(dialog);
    FakeDriver& driver = FakeDriver::instance();
    QCOMPARE(driver.setting(1, kTuioHost), QStringLiteral("10.1.1.1"));
    QCOMPARE(driver.setting(1, kTuioPort), QStringLiteral("5001"));
    QCOMPARE(driver.setting(1, kTuioServerEnabled), QStringLiteral("1"));
    // Switching a device off stores the switch only as 0; its host and port are kept for when it
    // is switched on again.
    QCOMPARE(driver.setting(2, kTuioHost), QStringLiteral("127.0.0.1"));
    QCOMPARE(driver.setting(2, kTuioPort), QStringLiteral("4444"));
    QCOMPARE(driver.setting(2, kTuioServerEnabled), QStringLiteral("0"));

    // A namesake with no location is told apart by its handle alone.
    driver.setSetting(2, "location", QString());
    SettingsDialog again;
    QCOMPARE(again.findChild<QWidget*>("tuioIndividualScrollAreaContents")->findChildren<QCheckBox*>().at(1)->text(),
             QStringLiteral("Left screen (device 2)"));
}

void TestTuioSettings::gesturesAppLocksMouseEmulation()
{
    SettingsFixture f;
    f.processes.table = {gesturesProcess()};
    SettingsDialog dialog;
    // The watch polls. A short interval lets the waits below end quickly, well within
    // QTRY_VERIFY's five seconds.
    dialog.setGesturesCheckInterval(20);
    // A child of a hidden window counts as not visible, so the check of the warning needs the
    // dialog shown.
    dialog.show();
    auto* box = f.child<QCheckBox>(dialog, "mouseEmulationCheckBox");
    auto* warning = f.child<QLabel>(dialog, "mouseEmulationGesturesWarningLabel");
    QVERIFY(warning->isVisible());
    // The stored value is 1, yet the box is unchecked: the running gestures app overrules it for
    // display.
    QVERIFY(!box->isChecked() && !box->isEnabled());
    QVERIFY(!f.child<QWidget>(dialog, "mouseEmulationGroupBox")->isEnabled());

    f.processes.table.clear();
    QTRY_VERIFY(box->isChecked()); // the stored value returns
    // Checked without waiting: lifting the lock has to restore the box, the warning and the group
    // in the same step.
    QVERIFY(box->isEnabled());
    QVERIFY(!warning->isVisible());
    QVERIFY(f.child<QWidget>(dialog, "mouseEmulationGroupBox")->isEnabled());

    f.processes.table = {gesturesProcess()};
    QTRY_VERIFY(!box->isEnabled());
    SettingsFixture::clickOk(dialog);
    // OK saves the box as it is shown, so confirming while locked replaces the stored 1 with 0.
    QCOMPARE(FakeDriver::instance().setting(0, kTuioMouseEmulation), QStringLiteral("0"));
}

void TestTuioSettings::accessibilityGatesHidingTheCursor()
{
    SettingsFixture f;
    FakeAccessibility accessibility;
    ScopedPlatformFake<Accessibility> guard(&accessibility);
    SettingsDialog dialog;
    dialog.show();
    auto* hide = f.child<QCheckBox>(dialog, "hideCursorCheckBox");
    auto* button = f.child<QPushButton>(dialog, "enableAccessibilityButton");
    QCOMPARE(hide->text(), QStringLiteral("Hide mouse cursor during touches (Requires Accessibility)"));
    QVERIFY(!hide->isEnabled());
    QVERIFY(button->isVisible());
    // The button only asks for the permission. The box stays locked until the dialog's own watch
    // sees that it was granted.
    button->click();
    QCOMPARE(accessibility.prompts(), 1);
    accessibility.trusted = true;
    QTRY_VERIFY(hide->isEnabled());
    QCOMPARE(hide->text(), QStringLiteral("Hide mouse cursor during touches"));
    QVERIFY(!button->isVisible());

    // Set before the second dialog is built. On this older version hiding the cursor needs no
    // permission, so the box is enabled although the fake refuses it.
    setOSXMinorVersionNumber(13);
    accessibility.trusted = false;
    SettingsDialog older;
    // Without this the button would count as invisible in any case and the next check would prove
    // nothing.
    older.show();
    QVERIFY(!f.child<QPushButton>(older, "enableAccessibilityButton")->isVisible());
    QVERIFY(f.child<QCheckBox>(older, "hideCursorCheckBox")->isEnabled());
}

void TestTuioSettings::loginItemsForAllUsers()
{
    SettingsFixture f;
    f.users.privileged = true; // as root the lists change at once
    // Login items are matched by the path of the running program, so this must equal the path in
    // the list entry below for the user's box to start checked.
    PathMapper::setRunningExecutable(QStringLiteral("/opt/VORN TUIO.app/Contents/MacOS/VORN TUIO"));
    const QString program = QStringLiteral("/opt/VORN TUIO.app/Contents/MacOS/VORN TUIO");
    f.loginItems.lists[LoginItems::User] = {{QStringLiteral("a.desktop"), QStringLiteral("VORN TUIO"), program}};
    SettingsDialog dialog;
    auto* user = f.child<QCheckBox>(dialog, "runAtLoginCheckBox");
    auto* all = f.child<QCheckBox>(dialog, "runAtLoginForAllUsersCheckBox");
    QVERIFY(user->isChecked() && user->isEnabled() && !all->isChecked());
    all->click();
    // Starting for all users includes this one, so the user's box is checked and locked.
    QVERIFY(user->isChecked() && !user->isEnabled());
    all->click();
    // Unlocking does not bring back the checked state from the start: the user's box comes back
    // empty.
    QVERIFY(!user->isChecked() && user->isEnabled());
    all->click();
    SettingsFixture::clickOk(dialog);
    // The entry for all users is added before the user's own is removed. Keeping both would start
    // the program twice for this user.
    QCOMPARE(f.loginItems.changes,
             QStringList({QStringLiteral("add Global ") + program, QStringLiteral("remove User ") + program}));

    // A new dialog reads the changed lists, which shows that the state comes from them and not
    // from the first dialog.
    SettingsDialog again;
    QVERIFY(f.child<QCheckBox>(again, "runAtLoginForAllUsersCheckBox")->isChecked());
    QVERIFY(!f.child<QCheckBox>(again, "runAtLoginCheckBox")->isEnabled());
}

// Without root, where the helper that would run as root is missing: nothing changes, and the
// dialog says why.
void TestTuioSettings::loginItemsForAllUsersWithoutRootAreSaid()
{
    SettingsFixture f;
    // The helper is looked for beside the running program. This folder is empty, so the helper
    // cannot be found there.
    QTemporaryDir noHelper;
    const QString program = noHelper.filePath(QStringLiteral("VORN TUIO"));
    PathMapper::setRunningExecutable(program);
    f.loginItems.lists[LoginItems::User] = {{QStringLiteral("a.desktop"), QStringLiteral("VORN TUIO"), program}};
    SettingsDialog dialog;
    dialog.show();
    f.child<QCheckBox>(dialog, "runAtLoginForAllUsersCheckBox")->click();
    // Makes the dialog runner take a picture of the refusal before it answers it.
    f.dialogs.screenshotName = QStringLiteral("tuio_settings_all_users_refused");
    SettingsFixture::clickOk(dialog);
    // The user's own entry must stay as well. Had it been removed before the refusal, the program
    // would no longer start for anyone.
    QVERIFY(f.loginItems.changes.isEmpty());
    QCOMPARE(f.dialogs.captions.size(), 1);
    const QString said = f.dialogs.captions.first();
    // The text is compared at both ends only; the reason in between is left open.
    QVERIFY2(said.startsWith("VORN TUIO cannot start at login for all users: its helper " + noHelper.path() +
                             "/vorn-tuio-login-item may not be run as root: "),
             qPrintable(said));
    QVERIFY2(said.endsWith(".\n\nIt still starts at login for you."), qPrintable(said));
    // The refusal concerns the login items alone, and the dialog still closes as accepted.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestTuioSettings::applicationList()
{
    SettingsFixture f;
    SettingsDialog dialog;
    auto* list = f.child<QListWidget>(dialog, "appListWidget");
    auto* minus = f.child<QPushButton>(dialog, "appMinusButton");
    auto items = [&] {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    };
    // Stored as "Safari/Mail" but listed in alphabetical order. The minus button needs a
    // selection, and there is none yet.
    QCOMPARE(items(), QStringList({"Mail", "Safari"}));
    QVERIFY(!minus->isEnabled());

    // The chooser hands desktop-file ids, the identities the front application is matched by.
    f.dialogs.applications = QStringList{"Preview", "Safari", "Painter", "Preview"};
    f.child<QPushButton>(dialog, "appPlusButton")->click();
    QCOMPARE(f.dialogs.captions.value(0), QStringLiteral("Select one or more applications"));
    QCOMPARE(items(), QStringList({"Mail", "Painter", "Preview", "Safari"}));

    f.dialogs.applications.clear(); // cancelled: nothing added
    f.child<QPushButton>(dialog, "appPlusButton")->click();
    QCOMPARE(items(), QStringList({"Mail", "Painter", "Preview", "Safari"}));

    // Row 1 is Painter in the sorted list.
    list->setCurrentRow(1);
    QVERIFY(minus->isEnabled());
    minus->click();
    QCOMPARE(items(), QStringList({"Mail", "Preview", "Safari"}));
    SettingsFixture::clickOk(dialog);
    // Names are joined with a slash in the setting. Only their number is compared, not their
    // order.
    QCOMPARE(FakeDriver::instance().setting(0, kTuioNoMouseApps).split('/').size(), 3);
}

void TestTuioSettings::uninstall()
{
    SettingsFixture f;
    // The user's trash lives under the data folder every home has.
    QVERIFY(QDir().mkpath(QDir::homePath() + QStringLiteral("/.local/share")));
    // Made under the home folder, so that the bundle lies close to the trash it is moved to. What
    // is left of the folder goes with this object.
    QTemporaryDir folder(QDir::homePath() + QStringLiteral("/uninstall-XXXXXX"));
    const QString bundle = folder.filePath(QStringLiteral("VORN TUIO.app"));
    QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
    const QString executable = bundle + QStringLiteral("/Contents/MacOS/VORN TUIO");
    // An empty file will do: the program is not run, only its path is used to find the bundle
    // around it.
    QFile file(executable);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    PathMapper::setRunningExecutable(executable);
    f.loginItems.lists[LoginItems::User] = {{QStringLiteral("a.desktop"), QStringLiteral("VORN TUIO"), executable}};

    {
        SettingsDialog dialog;
        // The script's default answer is Cancel, so the question is asked but neither the login
        // items nor the bundle may change.
        f.child<QPushButton>(dialog, "uninstallButton")->click(); // Cancel
        QCOMPARE(f.dialogs.captions.value(0), QStringLiteral("Are you sure you want to uninstall VORN TUIO?"));
        QVERIFY(f.loginItems.changes.isEmpty());
        QVERIFY(QFileInfo::exists(bundle));
    }

    f.dialogs.clickText = QStringLiteral("Uninstall");
    auto uninstallInLoop = [&] {
        SettingsDialog dialog;
        dialog.show();
        QEventLoop loop;
        // A quit only ends a loop that is already running, so the click is queued and happens
        // inside loop.exec().
        QTimer::singleShot(0, &dialog, [&] { f.child<QPushButton>(dialog, "uninstallButton")->click(); });
        // If no quit comes, the loop ends after ten seconds with 1 and the comparison fails,
        // instead of the test hanging.
        QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
        return loop.exec(); // the quit ends it with 0
    };
    QCOMPARE(uninstallInLoop(), 0);
    // One change in total: the cancelled try before added none.
    QCOMPARE(f.loginItems.changes, QStringList({QStringLiteral("remove User ") + executable}));
    QVERIFY(!QFileInfo::exists(bundle));

    // A bare executable: its folder is never trashed.
    const QString bare = folder.filePath(QStringLiteral("bin/VORN TUIO"));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("bin"))));
    QFile bareFile(bare);
    QVERIFY(bareFile.open(QIODevice::WriteOnly));
    bareFile.close();
    PathMapper::setRunningExecutable(bare);
    // Has to come before the click. It also demands the warning: Qt Test fails the test if the
    // message does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Not moving to the trash"));
    SettingsDialog dialog; // a quit has been asked for already: no second loop
    f.child<QPushButton>(dialog, "uninstallButton")->click();
    QVERIFY(QFileInfo::exists(bare));
}

void TestTuioSettings::changeHistoryWindow()
{
    // Needs no fixture: the window shows fixed text and is checked without the driver's values.
    auto window = makeChangeHistoryWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("VORN TUIO Change History"));
    QCOMPARE(window->size(), QSize(453, 361));
    QTextEdit* text = window->textEdit();
    QVERIFY(text->isReadOnly());
    const QString plain = text->toPlainText();
    // The newest release comes first and the oldest last, so checking both ends shows that the
    // text was loaded whole. Trailing line breaks are trimmed away.
    QVERIFY(plain.startsWith(QStringLiteral("Release 2.1.1, 4th September 2018")));
    QVERIFY(plain.trimmed().endsWith(QStringLiteral("Release 2.0.0 - 26 December, 2012")));
    window->show();
    QVERIFY(!saveScreenshot(*window, QStringLiteral("tuio-changehistory")).isEmpty());
}

void TestTuioSettings::screenshot()
{
    SettingsFixture f;
    SettingsDialog dialog;
    // The box picks the page, so the first picture shows the device rows and the second, with the
    // box off, the single target.
    dialog.findChild<QCheckBox*>("displaysUseOwnHostsCheckBox")->setChecked(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!saveScreenshot(dialog, QStringLiteral("tuio-settings")).isEmpty());
    dialog.findChild<QCheckBox*>("displaysUseOwnHostsCheckBox")->setChecked(false);
    QVERIFY(!saveScreenshot(dialog, QStringLiteral("tuio-settings-global")).isEmpty());
}

// The dialog and the change history name no macOS feature, program or place the Linux build
// lacks (the applications listed are the user's own: none here).
void TestTuioSettings::theWordsAreThisDesktops()
{
    SettingsFixture f;
    // The fixture's Safari and Mail would be reported as macOS names. They have to be cleared
    // before the dialog reads its list.
    FakeDriver::instance().setSetting(0, kTuioNoMouseApps, "");
    SettingsDialog dialog;
    auto history = makeChangeHistoryWindow();
    QStringList texts;
    // The casts give both windows the one type that a braced list needs.
    for (QWidget* window : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(history.get())}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        texts << showntexts::shownTexts(*window);
    }
    // With no texts collected the search below would find nothing and pass, so a minimum is
    // required first.
    QVERIFY(texts.size() > 10);
    const QStringList found = showntexts::macOSNamesIn(texts);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
}

// Widgets need a full QApplication, which the guiless main does not create.
QTEST_MAIN(TestTuioSettings)
#include "tst_tuiosettings.moc"
