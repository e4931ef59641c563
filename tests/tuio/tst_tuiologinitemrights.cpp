// "Start at login for all users" in the TUIO app's settings dialog, as a user who is not root: the
// dialog asks for root through pkexec (a stand-in on PATH that grants, refuses, or is missing)
// and its helper writes the one global entry. The files on disk afterwards: the global entry only
// when root was given, and the user's own entry gone only then; every failure said in the dialog.

#include "fakevornapi.h"
#include "tuioplatformfakes.h"

#include "vorn-tuio/app/settingsdialog.h"
#include "vorn-tuio/tuiosystem.h"

#include "appkit/kit/dialogrunner.h"
#include "platform/globalloginitemrequest.h"
#include "platform/loginitems.h"
#include "platform/pathmapper.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <grp.h>
#include <unistd.h>

using namespace vorntuio;
using fakeapi::FakeDriver;

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kWaitMs = 20000;
const QString kEntryName = QStringLiteral("vorn-vorn-tuio.desktop");

// Keeps the texts of the message boxes the dialog shows and answers them with OK.
class MessageRecorder : public vornkit::DialogRunner
{
public:
    QStringList texts;
    int exec(QDialog& dialog) override
    {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            texts << box->text();
        return QDialog::Accepted;
    }
};

bool writeProgram(const QString& path, const QByteArray& script)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + script) > 0
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestTuioLoginItemRights : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void allUsersNeedAnAdministrator_data();
    void allUsersNeedAnAdministrator();

private:
    QString global() const { return LoginItems::folder(LoginItems::Global) + QLatin1Char('/') + kEntryName; }

    QString theProgram; // "VORN TUIO" of this build, the helper beside it
    std::unique_ptr<QTemporaryDir> theFolder;
    std::unique_ptr<TuioPlatformFakes> theFakes;
    MessageRecorder theMessages;
    QByteArray thePath;
};

void TestTuioLoginItemRights::initTestCase()
{
    QVERIFY2(::geteuid() != 0, "the test runs as a user who is not root");
    theProgram = QFileInfo(QStringLiteral(TUIO_PATH)).canonicalFilePath();
    QVERIFY(!theProgram.isEmpty());
    thePath = qgetenv("PATH");
}

void TestTuioLoginItemRights::init()
{
    theFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(theFolder->isValid());
    QVERIFY(QDir().mkpath(theFolder->filePath("root/etc/xdg/autostart")) && QDir().mkpath(theFolder->filePath("bin")));
    qputenv("VORN_ROOT", QFile::encodeName(theFolder->filePath("root")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(theFolder->filePath("config")));
    // Only the stand-in: no pkexec of the system's is found.
    qputenv("PATH", QFile::encodeName(theFolder->filePath("bin")));
    PathMapper::setRunningExecutable(theProgram);
    QVERIFY(QFileInfo(GlobalLoginItemRequest::helperPath()).isExecutable());

    theFakes = std::make_unique<TuioPlatformFakes>();
    LoginItems::setInstance(nullptr); // the files themselves
    FakeDriver::instance().reset();
    setOSXMinorVersionNumber(kHostOSXMinorVersion);
    theMessages.texts.clear();
    vornkit::DialogRunner::setInstance(&theMessages);
}

void TestTuioLoginItemRights::cleanup()
{
    vornkit::DialogRunner::setInstance(nullptr);
    theFakes.reset();
    PathMapper::setRunningExecutable(QString());
    qputenv("PATH", thePath);
    qputenv("VORN_ROOT", "/");
    theFolder.reset();
}

void TestTuioLoginItemRights::allUsersNeedAnAdministrator_data()
{
    QTest::addColumn<QByteArray>("pkexec"); // the stand-in's script; empty: none
    QTest::addColumn<bool>("globalBefore");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<QString>("asked");  // what the helper was asked; empty: it was not run
    QTest::addColumn<bool>("globalAfter");
    QTest::addColumn<bool>("userAfter");
    QTest::addColumn<QString>("message"); // empty: none

    // Records what it was asked to run, then runs it as a granted pkexec would (as this user).
    const QByteArray grants = "printf '%s\\n' \"$@\" > \"$0.asked\"\nexec \"$@\"\n";
    const QByteArray dismissed = "printf '%s\\n' \"$@\" > \"$0.asked\"\n"
                                 "echo 'Error executing command as another user: Request dismissed' >&2\nexit 126\n";
    const QByteArray refused = "printf '%s\\n' \"$@\" > \"$0.asked\"\n"
                               "echo 'Error executing command as another user: Not authorized' >&2\nexit 127\n";
    const QString kept = QStringLiteral("\n\nIt still starts at login for you.");
    QTest::newRow("granted: the global entry, then the user's goes")
        << grants << false << false << "add" << true << false << QString();
    QTest::newRow("password dismissed: the user's entry stays")
        << dismissed << false << false << "add" << false << true
        << "VORN TUIO cannot start at login for all users: the request for an administrator's password was "
           "dismissed (Error executing command as another user: Request dismissed)." + kept;
    QTest::newRow("not authorised: the user's entry stays")
        << refused << false << false << "add" << false << true
        << "VORN TUIO cannot start at login for all users: administrator rights were not given (Error executing "
           "command as another user: Not authorized)." + kept;
    QTest::newRow("no pkexec: said, the user's entry stays")
        << QByteArray() << false << false << QString() << false << true
        << "VORN TUIO cannot start at login for all users: pkexec, which asks for an administrator's password, is "
           "not installed (Debian package \"pkexec\")." + kept;
    QTest::newRow("the helper cannot write: its reason is said")
        << grants << false << true << "add" << false << true << "<folder>";
    QTest::newRow("granted removal: no global entry left")
        << grants << true << false << "remove" << false << false << QString();
    QTest::newRow("removal dismissed: the global entry stays")
        << dismissed << true << false << "remove" << true << false
        << "VORN TUIO still starts at login for all users: the request for an administrator's password was "
           "dismissed (Error executing command as another user: Request dismissed).";
}

void TestTuioLoginItemRights::allUsersNeedAnAdministrator()
{
    QFETCH(QByteArray, pkexec);
    QFETCH(bool, globalBefore);
    QFETCH(bool, readOnlyFolder);
    QFETCH(QString, asked);
    QFETCH(bool, globalAfter);
    QFETCH(bool, userAfter);
    QFETCH(QString, message);

    const QString standIn = theFolder->filePath("bin/pkexec");
    QVERIFY(pkexec.isEmpty() || writeProgram(standIn, pkexec));
    LoginItems& items = LoginItems::instance();
    if (globalBefore)
        QVERIFY(items.add(LoginItems::Global, theProgram, QStringLiteral("VORN TUIO")));
    else
        QVERIFY(items.add(LoginItems::User, theProgram, QStringLiteral("VORN TUIO")));
    const QString folder = LoginItems::folder(LoginItems::Global);
    QVERIFY(!readOnlyFolder || QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    SettingsDialog dialog;
    auto* all = dialog.findChild<QCheckBox*>("runAtLoginForAllUsersCheckBox");
    QCOMPARE(all->isChecked(), globalBefore);
    all->click();
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    if (!asked.isEmpty()) {
        // Waiting for the password: nothing in the dialog can be changed, and closing it waits too.
        QVERIFY(dialog.isWaitingForRights() && !dialog.isEnabled());
        dialog.reject();
        QVERIFY(finished.isEmpty());
    }
    QVERIFY(finished.count() == 1 || finished.wait(kWaitMs));
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    QVERIFY(dialog.isEnabled());

    const QStringList helperRun =
        asked.isEmpty() ? QStringList() : QStringList({GlobalLoginItemRequest::helperPath(), asked});
    QCOMPARE(QString::fromUtf8(readFile(standIn + ".asked")).split('\n', Qt::SkipEmptyParts), helperRun);
    QCOMPARE(QFileInfo::exists(global()), globalAfter);
    if (globalAfter && !globalBefore)
        QCOMPARE(readFile(global()), LoginItems::entryText(theProgram, QStringLiteral("VORN TUIO")));
    const QString user = LoginItems::folder(LoginItems::User) + QLatin1Char('/') + kEntryName;
    QCOMPARE(QFileInfo::exists(user), userAfter);
    if (message == QLatin1String("<folder>")) {
        QCOMPARE(theMessages.texts.size(), 1);
        QVERIFY2(theMessages.texts.first().contains("its helper failed with status 1 (cannot write " + global() +
                                                    ": Permission denied)"),
                 qPrintable(theMessages.texts.first()));
    } else {
        QCOMPARE(theMessages.texts, message.isEmpty() ? QStringList() : QStringList(message));
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// As root pkexec is never asked: the test becomes the user nobody before anything else runs.
int main(int argc, char** argv)
{
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
        std::perror("cannot become the user nobody");
        return 1;
    }
    QApplication application(argc, argv);
    TestTuioLoginItemRights test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tuiologinitemrights.moc"
