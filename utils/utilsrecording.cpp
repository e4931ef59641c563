// Recording touch positions into a text file and reading one back, replaying a raw packet log
// into the driver, test touches, and a notification through the driver.

#include "utils/utilscommands.h"
#include "utils/utilsoutput.h"

#include "vornapi.h"
#include "vornapiinternal.h"

#include <QFile>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {
const int kRecordTickMs = 20;
const int kPlaybackLineMs = 20;
const int kSourceChangeMs = 5000;
const int kPauseMs = 100;
const int kSelfTestStepMs = 20;
const int kCornerTouches = 50;
const int kCornerPauseMs = 1000;
const int kMaxWaitSeconds = 2000000; // what a sleep in milliseconds can hold
// The longest line of a raw log: the driver writes a packet's bytes as "XX " each, and no
// transport reads a packet of more than 64 KiB.
const int kMaxRawLineBytes = 3 * 65536 + 2;

// What the record callback shares with the command: the file (null once the command stopped
// the recording), the last XY record and the touching state.
std::mutex theRecordMutex;
std::FILE* fpRecord = nullptr;
_PointerEvent theLastXY;
unsigned char theTouching = 0;
std::atomic<int> ticksWithoutRecordTouch{0};

// A raw coordinate as the record file writes it: widened with its sign, printed unsigned.
unsigned long long RecordNumber(int32_t value)
{
    return static_cast<unsigned long long>(static_cast<long long>(value));
}

void CBFuncRecord(unsigned long, _PointerEvent* record)
{
    std::lock_guard<std::mutex> lock(theRecordMutex);
    if (!fpRecord)
        return;
    if (record->type == _EventTypeXY)
        theLastXY = *record;
    else if (record->type == _EventTypeLogicalEvent)
        theTouching = record->_pe.bytes[0];
    std::fprintf(fpRecord, "%llu,%llu,%d,%d,0\n", RecordNumber(theLastXY._pe._xyEvent.rx),
                 RecordNumber(theLastXY._pe._xyEvent.ry), int(theLastXY.stylus), int(theTouching));
    std::fflush(fpRecord);
    ticksWithoutRecordTouch = 0;
}

int Unopened(const QByteArray& name)
{
    ErrLine("Unable to open " + name);
    return -1;
}

void Inject(int x, int y, bool touching)
{
    HXApiInjectTouch(gSelectedDevice, unsigned(x), unsigned(y), 0, touching ? 1 : 0);
}

void Circle()
{
    int x = 0;
    int y = 0;
    for (int k = 0; k < 360; ++k) {
        const double angle = k * 3.141592 / 180;
        x = int(std::cos(angle) * 300 + 512);
        y = int(std::sin(angle) * 300 + 512);
        Inject(x, y, true);
        InternalApiSleep(kSelfTestStepMs);
    }
    Inject(x, y, false);
}

void Corners()
{
    const int corners[4][2] = {{102, 102}, {921, 102}, {102, 921}, {921, 921}};
    for (int corner = 0; corner < 4; ++corner) {
        if (corner > 0)
            InternalApiSleep(kCornerPauseMs);
        for (int touch = 0; touch < kCornerTouches; ++touch) {
            Inject(corners[corner][0], corners[corner][1], true);
            InternalApiSleep(kSelfTestStepMs);
        }
        Inject(corners[corner][0], corners[corner][1], false);
    }
}

// Reads the next line of a raw log, at most kMaxRawLineBytes of it; false when the line is
// longer.
bool ReadRawLine(QFile& file, QByteArray& line)
{
    line = file.readLine(kMaxRawLineBytes + 1);
    return line.size() < kMaxRawLineBytes || line.endsWith('\n') || file.atEnd();
}
}

int gRecordIdleMs = 10000;

int DoRecord(const Words& words)
{
    if (!WordCountIs(words, 2))
        return -1;
    std::FILE* file = std::fopen(words.at(1).constData(), "w");
    if (!file)
        return Unopened(words.at(1));
    {
        std::lock_guard<std::mutex> lock(theRecordMutex);
        std::memset(&theLastXY, 0, sizeof theLastXY);
        theTouching = 0;
        fpRecord = file;
    }
    ticksWithoutRecordTouch = 0;
    HXApiRegisterEvent(0, 0, _EventTypeXY | _EventTypeLogicalEvent, CBFuncRecord);
    // One tick more than the idle time holds, so that a whole idle time has passed.
    const int idleTicks = gRecordIdleMs / kRecordTickMs + 1;
    do {
        InternalApiSleep(kRecordTickMs);
    } while (++ticksWithoutRecordTouch < idleTicks);
    // The callback may still run on the library's thread: it finds no file from here on.
    {
        std::lock_guard<std::mutex> lock(theRecordMutex);
        fpRecord = nullptr;
    }
    std::fclose(file);
    return 0;
}

int DoPlayback(const Words& words)
{
    if (!WordCountIs(words, 2))
        return -1;
    QFile file(QFile::decodeName(words.at(1)));
    if (!file.open(QIODevice::ReadOnly))
        return Unopened(words.at(1));
    // The values are read and not used: playback only keeps the recording's pace.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(1024);
        int values[5] = {};
        std::sscanf(line.constData(), "%d,%d,%d,%d,%d", &values[0], &values[1], &values[2], &values[3], &values[4]);
        InternalApiSleep(kPlaybackLineMs);
    }
    return 0;
}

int DoPlaybackRaw(const Words& words)
{
    if (!WordCountIs(words, 2))
        return -1;
    QFile file(QFile::decodeName(words.at(1)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Unopened(words.at(1));
    int posted = 0;
    for (int number = 1; !file.atEnd(); ++number) {
        QByteArray line;
        if (!ReadRawLine(file, line))
            return Failed("Line " + QByteArray::number(number) + " is longer than any packet ("
                          + QByteArray::number(kMaxRawLineBytes) + " bytes): nothing more posted");
        line.truncate(int(qstrnlen(line.constData(), uint(line.size()))));
        line.replace('\n', QByteArray());
        if (line.isEmpty())
            continue;
        if (line.startsWith("--")) {
            InternalApiSleep(kSourceChangeMs);
        } else if (line.startsWith("[pause]")) {
            InternalApiSleep(kPauseMs);
        } else if (HXApiPostPacketBytes(gSelectedDevice, line.constData())) {
            ++posted;
        } else {
            Err("Line " + QByteArray::number(number) + " not posted: ");
            return FailedWithLastError();
        }
    }
    if (file.error() != QFileDevice::NoError)
        return Failed("Unable to read " + words.at(1) + ": " + Local(file.errorString()));
    if (posted == 0)
        return Failed("No packet lines in " + words.at(1));
    return 0;
}

int DoSelfTest(const Words& words)
{
    if (!WordCountIs(words, 3))
        return -1;
    const QByteArray pattern = words.at(2);
    if (pattern != "circle" && pattern != "calibrate" && pattern != "touch")
        return Usage();
    const int seconds = qBound(0, std::atoi(words.at(1).constData()), kMaxWaitSeconds);
    InternalApiSleep(seconds * 1000);
    // Injections are queued: the library reports no outcome of theirs.
    if (pattern == "circle")
        Circle();
    else
        Corners();
    return 0;
}

int DoNotify(const Words& words)
{
    if (!WordCountIs(words, 2))
        return -1;
    IHXApiNotify(TextOf(words.at(1)));
    return 0;
}
