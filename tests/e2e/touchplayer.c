/* The virtual touch screen's controller in the end-to-end tests: a program of the kind a user
 * writes against the installed client library, which injects the contacts of a touch script into
 * the daemon at the script's own pace, one record per contact per frame, as a controller reports.
 *
 * The script comes on standard input, one command a line:
 *   touch <device> <x> <y> <contact> <touching>   one contact of the frame, raw 0..65535
 *   wait <ms>                                      the frame's end: the next starts ms after it
 * Every line is checked before anything is played; a bad line ends the program with 2 and its
 * number on standard error. Exit 1: no driver within 10 s.
 * With -r it also prints each digitiser record the daemon delivers meanwhile, as any client of
 * the driver gets them: "record <device> <contact> <status> <changed>" (status bit 0 the tip,
 * bit 1 the right button). */
#include "vornapi.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kMaxLines = 200000, kLineLength = 128 };

struct Command
{
    int wait; /* ms, or -1 for a touch */
    unsigned device, x, y, contact, touching;
};

static int parse(const char* line, struct Command* command)
{
    char tail;
    if (sscanf(line, "wait %d %c", &command->wait, &tail) == 1)
        return command->wait >= 0 && command->wait <= 10000;
    command->wait = -1;
    return sscanf(line, "touch %u %u %u %u %u %c", &command->device, &command->x, &command->y, &command->contact,
                  &command->touching, &tail)
               == 5
        && command->device >= 1 && command->device <= 255 && command->x <= 65535 && command->y <= 65535
        && command->contact <= 255 && command->touching <= 1;
}

static void printRecord(unsigned long context, _PointerEvent* record)
{
    (void)context;
    printf("record %u %u %u %u\n", record->hDevice, record->stylus, record->_pe._digitiserEvent.contactStatus,
           record->_pe._digitiserEvent.statusChanged);
    fflush(stdout);
}

static void sleepUntil(struct timespec* due, int ms)
{
    due->tv_nsec += (long)ms * 1000000L;
    while (due->tv_nsec >= 1000000000L) {
        due->tv_nsec -= 1000000000L;
        ++due->tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, due, NULL) == EINTR) {
    }
}

int main(int argc, char** argv)
{
    const int records = argc > 1 && strcmp(argv[1], "-r") == 0;
    static struct Command commands[kMaxLines];
    char line[kLineLength];
    int count = 0;
    while (fgets(line, sizeof line, stdin)) {
        if (line[0] == '\n' || line[0] == '#')
            continue;
        if (count == kMaxLines || !parse(line, &commands[count])) {
            fprintf(stderr, "touchplayer: bad line %d: %s", count + 1, line);
            return 2;
        }
        ++count;
    }

    HXApiOpen();
    struct timespec pause = {0, 10000000L};
    for (int i = 0; i < 1000 && !HXApiIsDriverConnected(); ++i)
        nanosleep(&pause, NULL);
    if (!HXApiIsDriverConnected()) {
        char error[256];
        HXApiGetLastError(error, sizeof error);
        fprintf(stderr, "touchplayer: no driver: %s\n", error);
        HXApiClose();
        return 1;
    }
    if (records)
        HXApiRegisterEvent(0, 0, _EventTypeDigitiserEvent, printRecord);
    struct timespec due;
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (int i = 0; i < count; ++i) {
        const struct Command* command = &commands[i];
        if (command->wait >= 0)
            sleepUntil(&due, command->wait);
        else
            HXApiInjectTouch((unsigned char)command->device, command->x, command->y, command->contact,
                             (unsigned short)command->touching);
    }
    /* The post thread sends what it holds before the close returns; the records of the last
     * frames come meanwhile. */
    if (records) {
        struct timespec settle = {0, 300000000L};
        nanosleep(&settle, NULL);
    }
    HXApiClose();
    printf("played %d\n", count);
    return 0;
}
