// The libcanberra player against a private PulseAudio server with a null sink, heard through a
// recorder of the sink's monitor: what plays, what is refused (and logged) without waiting, a flood
// of sounds, and a sound server that is absent or never answers.

#include "pulseserver.h"

#include "platform/sound/canberrasoundplayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {
const int kWaitMs = 15000;
// Half the full scale is written; a server resampling or mixing never brings it near 0.
const int kAudible = 1000;

// A socket that takes connections and never answers, as a hung sound server.
class SilentServer
{
public:
    explicit SilentServer(const QByteArray& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        theFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (theFd >= 0 && (::bind(theFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(theFd, 8) != 0))
            close();
    }
    ~SilentServer() { close(); }
    bool isListening() const { return theFd >= 0; }
    // The connections waiting in its backlog break.
    void close()
    {
        if (theFd >= 0)
            ::close(theFd);
        theFd = -1;
    }

private:
    int theFd = -1;
};
}

class TestSoundPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void aSoundFileIsHeardOnTheServer();
    void unplayableFilesAreLoggedAndDropped_data();
    void unplayableFilesAreLoggedAndDropped();
    void aFloodPlaysTheFirstSoundsAndDropsTheRest();
    void withoutASoundServerNothingWaits();
    void aServerThatNeverAnswersHoldsOnlyThePlayersThread();

private:
    void pointAt(const QByteArray& server) { qputenv("PULSE_SERVER", server); }
    QString tone() const { return theFolder.path() + "/tone.wav"; }

    QTemporaryDir theFolder;
    std::unique_ptr<PulseServer> theServer;
};

void TestSoundPlayer::initTestCase()
{
    QVERIFY(theFolder.isValid());
    QVERIFY(PulseServer::writeTone(tone(), 300));
    theServer.reset(new PulseServer(theFolder.path() + "/pulse"));
    if (!theServer->start())
        QSKIP(qPrintable("No private PulseAudio server here (scripts/install-deps.sh installs it): " + theServer->error()));
    for (const auto& setting : theServer->environment())
        qputenv(setting.first.constData(), setting.second);
}

void TestSoundPlayer::cleanupTestCase()
{
    theServer.reset();
}

void TestSoundPlayer::init()
{
    pointAt(theServer->environment().first().second);
}

void TestSoundPlayer::aSoundFileIsHeardOnTheServer()
{
    CanberraSoundPlayer player;
    QVERIFY2(theServer->startRecording(), qPrintable(theServer->error()));
    player.play(tone());
    QTRY_COMPARE_WITH_TIMEOUT(player.played(), quint64(1), kWaitMs);
    QCOMPARE(player.pending(), 0);
    const int loudest = theServer->stopRecording();
    QVERIFY2(loudest > kAudible, qPrintable(QString("the loudest sample recorded: %1").arg(loudest)));
}

void TestSoundPlayer::unplayableFilesAreLoggedAndDropped_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason"); // a pattern of the warning
    const QString folder = theFolder.path() + "/bad";
    QDir().mkpath(folder + "/a folder.wav");
    QFile::link(tone(), folder + "/link.wav");
    QVERIFY(::mkfifo(QFile::encodeName(folder + "/fifo.wav").constData(), 0600) == 0);
    QFile text(folder + "/text.wav");
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a sound\n") > 0);
    text.close();
    QFile huge(folder + "/huge.wav");
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(CanberraSoundPlayer::kMaxBytes + 1));
    huge.close();
    QTest::newRow("missing") << folder + "/none.wav" << "Not playing the sound file .*none.wav: No such file or directory";
    QTest::newRow("a folder") << folder + "/a folder.wav" << "Not playing .*: not a regular file";
    // Opening a FIFO for reading would wait for a writer for good.
    QTest::newRow("a FIFO") << folder + "/fifo.wav" << "Not playing .*: not a regular file";
    QTest::newRow("a link") << folder + "/link.wav" << "Not playing .*: a link, not followed";
    QTest::newRow("too large") << folder + "/huge.wav" << "Not playing .*: larger than 8388608 bytes";
    QTest::newRow("not a sound") << folder + "/text.wav" << "Cannot play the sound file .*text.wav: .+";
    QTest::newRow("relative") << "tone.wav" << "Not playing the sound file tone.wav: not an absolute path";
    if (geteuid() != 0) {
        QFile::copy(tone(), folder + "/unreadable.wav");
        QFile::setPermissions(folder + "/unreadable.wav", QFile::WriteOwner);
        QTest::newRow("unreadable") << folder + "/unreadable.wav" << "Not playing .*: Permission denied";
    }
}

void TestSoundPlayer::unplayableFilesAreLoggedAndDropped()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    CanberraSoundPlayer player;
    // One line for a file that keeps failing, not one per sound.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^" + reason + "$"));
    player.play(file);
    QTRY_COMPARE_WITH_TIMEOUT(player.pending(), 0, kWaitMs);
    player.play(file);
    QTRY_COMPARE_WITH_TIMEOUT(player.pending(), 0, kWaitMs);
    QCOMPARE(player.played(), quint64(0));
    // The player goes on with the next good file.
    player.play(tone());
    QTRY_COMPARE_WITH_TIMEOUT(player.played(), quint64(1), kWaitMs);
}

void TestSoundPlayer::aFloodPlaysTheFirstSoundsAndDropsTheRest()
{
    CanberraSoundPlayer player;
    QVERIFY2(theServer->startRecording(), qPrintable(theServer->error()));
    QTest::ignoreMessage(QtInfoMsg, "Sounds come faster than they play: dropping those beyond 2 at once");
    for (int i = 0; i < 50; ++i) {
        player.play(tone());
        QVERIFY(player.pending() <= CanberraSoundPlayer::kMaxPending);
    }
    QCOMPARE(player.dropped(), quint64(50 - CanberraSoundPlayer::kMaxPending));
    QTRY_COMPARE_WITH_TIMEOUT(player.pending(), 0, kWaitMs);
    QCOMPARE(player.played(), quint64(CanberraSoundPlayer::kMaxPending));
    QVERIFY(theServer->stopRecording() > kAudible);
    // Once they have played, sounds are taken again.
    player.play(tone());
    QTRY_COMPARE_WITH_TIMEOUT(player.played(), quint64(CanberraSoundPlayer::kMaxPending + 1), kWaitMs);
}

void TestSoundPlayer::withoutASoundServerNothingWaits()
{
    pointAt("unix:" + QFile::encodeName(theFolder.path()) + "/none");
    CanberraSoundPlayer player;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^(No sound output|Cannot play the sound file .*tone.wav): .+$"));
    player.play(tone());
    QTRY_COMPARE_WITH_TIMEOUT(player.pending(), 0, kWaitMs);
    QCOMPARE(player.played(), quint64(0));
}

void TestSoundPlayer::aServerThatNeverAnswersHoldsOnlyThePlayersThread()
{
    const QByteArray socket = QFile::encodeName(theFolder.path()) + "/silent";
    SilentServer silent(socket);
    QVERIFY(silent.isListening());
    pointAt("unix:" + socket);
    CanberraSoundPlayer player;
    // The broken connection, then the refused one.
    for (int i = 0; i < 2; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^(No sound output|Cannot play the sound file .*tone.wav): .+$"));
    QTest::ignoreMessage(QtInfoMsg, "Sounds come faster than they play: dropping those beyond 2 at once");
    // Each call returns while the server keeps the player's thread waiting.
    for (int i = 0; i < 5; ++i)
        player.play(tone());
    QCOMPARE(player.pending(), CanberraSoundPlayer::kMaxPending);
    QCOMPARE(player.dropped(), quint64(3));
    QTest::qWait(500);
    QCOMPARE(player.pending(), CanberraSoundPlayer::kMaxPending);
    // The server goes: the waiting sounds fail and the player takes sounds again.
    silent.close();
    QTRY_COMPARE_WITH_TIMEOUT(player.pending(), 0, kWaitMs);
    QCOMPARE(player.played(), quint64(0));
}

QTEST_GUILESS_MAIN(TestSoundPlayer)
#include "tst_soundplayer.moc"
