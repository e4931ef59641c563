/*
 * Plays queued sound files one start at a time on a worker thread. play() counts and queues a
 * file, run() takes it out under an id, and start() checks it and hands it to libcanberra. Either
 * start() on failure or the finished() callback on libcanberra's thread then reports the end
 * through finish(), which frees the place. theMutex guards the queue, the counters and the last
 * failure; theContext is used by the worker without it, so the destructor joins the thread before
 * destroying the context.
 */
#include "platform/sound/canberrasoundplayer.h"

#include "platform/plainfile.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <canberra.h>

namespace {
Q_LOGGING_CATEGORY(lcSound, "vorn.platform.sound", QtInfoMsg)
}

CanberraSoundPlayer::~CanberraSoundPlayer()
{
    {
        // Set under the lock so that run() cannot miss the wake between testing its condition and
        // going to sleep.
        std::lock_guard<std::mutex> lock(theMutex);
        theStopping = true;
    }
    theWake.notify_all();
    if (theThread.joinable())
        theThread.join();
    // Cancels the streams; their callbacks run before it returns.
    if (theContext)
        ca_context_destroy(theContext);
}

void CanberraSoundPlayer::play(const QString& file)
{
    std::lock_guard<std::mutex> lock(theMutex);
    if (theStopping)
        return;
    // Counts waiting and playing sounds together. With two pending, a third and a fourth are both
    // dropped and counted, but only the third is logged; the next such line needs pending to fall
    // to 0 first.
    if (thePending >= kMaxPending) {
        ++theDropped;
        if (!theDropping)
            qCInfo(lcSound, "Sounds come faster than they play: dropping those beyond %d at once", kMaxPending);
        theDropping = true;
        return;
    }
    ++thePending;
    theQueue.push_back(file);
    // The new thread blocks on theMutex in run() until this call releases it.
    if (!theThread.joinable())
        theThread = std::thread(&CanberraSoundPlayer::run, this);
    theWake.notify_one();
}

int CanberraSoundPlayer::pending() const
{
    std::lock_guard<std::mutex> lock(theMutex);
    return thePending;
}

quint64 CanberraSoundPlayer::dropped() const
{
    std::lock_guard<std::mutex> lock(theMutex);
    return theDropped;
}

quint64 CanberraSoundPlayer::played() const
{
    std::lock_guard<std::mutex> lock(theMutex);
    return thePlayed;
}

void CanberraSoundPlayer::run()
{
    std::unique_lock<std::mutex> lock(theMutex);
    for (;;) {
        theWake.wait(lock, [this] { return theStopping || !theQueue.empty(); });
        // Tested before the queue is touched, so sounds still waiting at destruction are not
        // started.
        if (theStopping)
            return;
        const QString file = theQueue.front();
        theQueue.pop_front();
        const uint32_t id = theNextId++;
        // Entered before the sound starts, because the callback may come before start() returns
        // and finish() ignores unknown ids.
        thePlaying.insert(id);
        lock.unlock();
        // Runs unlocked: finish() and report() take theMutex themselves, and play() must not wait
        // for the sound server.
        start(file, id);
        lock.lock();
    }
}

void CanberraSoundPlayer::start(const QString& file, uint32_t id)
{
    // A relative name would depend on the process's working directory.
    if (!QDir::isAbsolutePath(file)) {
        report(QStringLiteral("Not playing the sound file %1: not an absolute path").arg(file));
        finish(id, false);
        return;
    }
    struct stat info;
    QString reason;
    // Stays open until this method returns, which keeps the /proc name below valid during the play
    // call.
    const UniqueFd fd = PlainFile::open(AT_FDCWD, QFile::encodeName(file), kMaxBytes, &info, &reason);
    if (!fd.isValid()) {
        report(QStringLiteral("Not playing the sound file %1: %2").arg(file, reason));
        finish(id, false);
        return;
    }
    if (!openContext()) {
        finish(id, false);
        return;
    }
    // libcanberra opens the file by name before ca_context_play returns; this name is the file
    // checked above.
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(fd.get());
    ca_proplist* properties = nullptr;
    int error = ca_proplist_create(&properties);
    if (error == CA_SUCCESS) {
        ca_proplist_sets(properties, CA_PROP_MEDIA_FILENAME, name.constData());
        ca_proplist_sets(properties, CA_PROP_MEDIA_NAME, file.toUtf8().constData());
        ca_proplist_sets(properties, CA_PROP_MEDIA_ROLE, "event");
        // Each play reads its file: a sample cached by the server would outlive a changed file.
        ca_proplist_sets(properties, CA_PROP_CANBERRA_CACHE_CONTROL, "never");
        error = ca_context_play_full(theContext, id, properties, &CanberraSoundPlayer::finished, this);
        ca_proplist_destroy(properties);
    }
    // A sound that was refused has no end to wait for, so its place is freed here.
    if (error != CA_SUCCESS) {
        report(QStringLiteral("Cannot play the sound file %1: %2").arg(file, QString::fromUtf8(ca_strerror(error))));
        finish(id, false);
    }
}

bool CanberraSoundPlayer::openContext()
{
    if (theContext)
        return true;
    ca_context* context = nullptr;
    int error = ca_context_create(&context);
    if (error == CA_SUCCESS) {
        error = ca_context_open(context);
        if (error == CA_SUCCESS) {
            // Stored only once open, so a non-null theContext is ready to play.
            theContext = context;
            return true;
        }
        ca_context_destroy(context);
    }
    // Tried again at the next sound: the sound server may come later in the session.
    report(QStringLiteral("No sound output: %1").arg(QString::fromUtf8(ca_strerror(error))));
    return false;
}

void CanberraSoundPlayer::finish(uint32_t id, bool played)
{
    std::lock_guard<std::mutex> lock(theMutex);
    // The first call for an id wins; a second one must not lower thePending again.
    if (thePlaying.erase(id) == 0)
        return;
    --thePending;
    if (played) {
        ++thePlayed;
        // After a sound that played, the same failure is news again and gets logged.
        theLastFailure.clear();
    }
    if (thePending == 0)
        theDropping = false;
}

void CanberraSoundPlayer::report(const QString& failure)
{
    {
        std::lock_guard<std::mutex> lock(theMutex);
        // The worker and libcanberra's thread both come here, so the comparison and the update
        // share one lock; the logging itself happens outside it.
        if (failure == theLastFailure)
            return;
        theLastFailure = failure;
    }
    qCWarning(lcSound, "%s", qPrintable(failure));
}

// On libcanberra's own thread, when the sound ended, failed or was cancelled.
void CanberraSoundPlayer::finished(ca_context*, uint32_t id, int error, void* player)
{
    CanberraSoundPlayer* self = static_cast<CanberraSoundPlayer*>(player);
    // Cancelled and destroyed streams are ended on purpose, so they are not logged, yet they do
    // not count as played.
    if (error != CA_SUCCESS && error != CA_ERROR_CANCELED && error != CA_ERROR_DESTROYED)
        self->report(QStringLiteral("A sound stopped: %1").arg(QString::fromUtf8(ca_strerror(error))));
    self->finish(id, error == CA_SUCCESS);
}
