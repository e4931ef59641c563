// The agent's touch sounds as a user hears them: the agent in this process with the libcanberra
// player, the real daemon with a virtual device whose touch sound is set, touches injected through
// the library, and a private PulseAudio server whose null sink a recorder listens to.

#include "consolefixture.h"
#include "pulseserver.h"

#include "console/systrayagent.h"

#include "platform/pathmapper.h"
#include "platform/sound/canberrasoundplayer.h"
#include "vornapiinternal.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
const unsigned char kDevice = 7;
const int kWaitMs = 15000;
const int kAudible = 1000;
}

class TestAgentSound : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void aTouchWithoutASoundIsSilent();
    void aTouchPlaysItsSound();

private:
    static void tap();

    QTemporaryDir theFolder;
    std::unique_ptr<PulseServer> theServer;
    CanberraSoundPlayer thePlayer;
    std::unique_ptr<ConsoleFixture> theFixture;
    std::unique_ptr<SystrayAgent> theAgent;
};

void TestAgentSound::initTestCase()
{
    Q_INIT_RESOURCE(daemon);
    QVERIFY(theFolder.isValid());
    theServer.reset(new PulseServer(theFolder.path() + "/pulse"));
    if (!theServer->start())
        QSKIP(qPrintable("No private PulseAudio server here (scripts/install-deps.sh installs it): " + theServer->error()));
    for (const auto& setting : theServer->environment())
        qputenv(setting.first.constData(), setting.second);
    theFixture.reset(new ConsoleFixture({kDevice}));
    // The real player in place of the fixture's recording one.
    SoundPlayer::setInstance(&thePlayer);
    QVERIFY2(theFixture->start(), qPrintable(theFixture->error()));
    const QString file = PathMapper::map("/Library/Preferences/vorn/sounds/touch.wav");
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QVERIFY(PulseServer::writeTone(file, 300));
    QVERIFY(ConsoleFixture::set(0, "sound.file.3", "<app>sounds/touch.wav"));
    theAgent.reset(new SystrayAgent);
    QCOMPARE(theAgent->start(), -1);
    QVERIFY(theAgent->isPrimary());
    // The registrations reach the daemon in the background: touch until the first sound plays.
    QVERIFY(ConsoleFixture::set(kDevice, "sound.touch", "3"));
    QTRY_VERIFY_WITH_TIMEOUT((tap(), thePlayer.played() > 0), kWaitMs);
    // The sounds of the taps still on their way are played before the tests.
    QVERIFY(ConsoleFixture::set(kDevice, "sound.touch", "0"));
    QVERIFY(theFixture->drain());
    QTRY_COMPARE_WITH_TIMEOUT(thePlayer.pending(), 0, kWaitMs);
}

void TestAgentSound::cleanupTestCase()
{
    if (theAgent)
        theAgent->end();
    theAgent.reset();
    theFixture.reset();
    SoundPlayer::setInstance(nullptr);
}

void TestAgentSound::tap()
{
    HXApiInjectTouch(kDevice, 30000, 30000, 0, 1);
    HXApiInjectTouch(kDevice, 30000, 30000, 0, 0);
}

void TestAgentSound::aTouchWithoutASoundIsSilent()
{
    QVERIFY2(theServer->startRecording(), qPrintable(theServer->error()));
    const quint64 before = thePlayer.played();
    tap();
    QVERIFY(theFixture->drain());
    // A sound handed over would wait or play for longer than this.
    QTest::qWait(300);
    QCOMPARE(thePlayer.pending(), 0);
    QCOMPARE(thePlayer.played(), before);
    QCOMPARE(theServer->stopRecording(), 0);
}

void TestAgentSound::aTouchPlaysItsSound()
{
    QVERIFY(ConsoleFixture::set(kDevice, "sound.touch", "3"));
    QVERIFY2(theServer->startRecording(), qPrintable(theServer->error()));
    const quint64 before = thePlayer.played();
    tap();
    QTRY_COMPARE_WITH_TIMEOUT(thePlayer.played(), before + 1, kWaitMs);
    const int loudest = theServer->stopRecording();
    QVERIFY2(loudest > kAudible, qPrintable(QString("the loudest sample recorded: %1").arg(loudest)));
}

QTEST_MAIN(TestAgentSound)
#include "tst_agentsound.moc"
