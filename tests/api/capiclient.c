/* A plain C client of libvornapi, with no event loop of its own: it proves that the public
 * headers are C and that callbacks arrive on the library's own thread. The test that runs it
 * (tst_libcapi) points it at a daemon through VORN_ROOT and reads the lines it prints:
 *   <step> ok | <step> failed <detail>
 * It exits 0 when every step passed. Steps: see main. */

#define _POSIX_C_SOURCE 200809L

#include "vornapi.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kTouches = 10000 };

static volatile int theConnected = 0;
static volatile int theDisconnected = 0;
static volatile int theSettingsChanged = 0;
static int theFailures = 0;

static void onConfiguration(unsigned long context, _PointerEvent* record)
{
    (void)context;
    switch (record->_pe._configEvent.subKind) {
    case _ConfigDriverConnected:
        theConnected++;
        break;
    case _ConfigDriverDisconnected:
        theDisconnected++;
        break;
    case _ConfigSettingsChanged:
        theSettingsChanged++;
        break;
    default:
        break;
    }
}

/* The raw x of every position record of the injected touches, in arrival order. */
static int thePositions[kTouches];
static volatile int thePositionCount = 0;

static void onPosition(unsigned long context, _PointerEvent* record)
{
    (void)context;
    if (thePositionCount < kTouches)
        thePositions[thePositionCount] = record->_pe._xyEvent.rx;
    thePositionCount++;
}

static void report(const char* step, int ok, const char* detail)
{
    if (ok) {
        printf("%s ok\n", step);
    } else {
        printf("%s failed %s\n", step, detail ? detail : "");
        theFailures++;
    }
    fflush(stdout);
}

static void lastError(char* buffer, int length)
{
    HXApiGetLastError(buffer, length);
}

static void sleepMs(long ms)
{
    struct timespec delay;
    delay.tv_sec = ms / 1000;
    delay.tv_nsec = (ms % 1000) * 1000000L;
    nanosleep(&delay, NULL);
}

static long nowMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

/* Waits up to timeoutMs for *counter to reach at least target. */
static int waitFor(volatile int* counter, int target, long timeoutMs)
{
    long waited = 0;
    while (*counter < target && waited < timeoutMs) {
        sleepMs(10);
        waited += 10;
    }
    return *counter >= target;
}

/* The registration made before HXApiOpen reaches the daemon from the library's own thread after
 * the connected record, so a change made before it is in force is not reported: change a setting
 * until a change is seen. */
static int settingsChangeSeen(void)
{
    long deadline = nowMs() + 20000;
    int round = 0;
    char value[16];
    while (nowMs() < deadline) {
        snprintf(value, sizeof value, "%d", ++round);
        HXApiSetSetting(0, "capi.changed", value, 0);
        if (waitFor(&theSettingsChanged, 1, 250))
            return 1;
    }
    return 0;
}

int main(void)
{
    char text[64];
    unsigned long width = 0, height = 0, left = 0, top = 0;

    report("register-before-open", HXApiRegisterEvent(0, 0, _EventTypeConfiguration, onConfiguration) == 1, NULL);
    HXApiOpen();
    report("connected", waitFor(&theConnected, 1, 10000), "no connected record");

    memset(text, 'x', sizeof text);
    report("driver-version", HXApiGetDriverVersion(text) == 1 && strcmp(text, "06.00.463") == 0, text);

    /* "caf" U+00E9 in UTF-8 goes in; Latin-1 comes out. */
    HXApiSetSetting(0, "capi.latin1", "caf\xc3\xa9", 0);
    memset(text, 'x', sizeof text);
    report("latin1-round-trip", HXApiGetSetting(0, "capi.latin1", text, sizeof text) == 1
                                    && strcmp(text, "caf\xe9") == 0, text);
    report("settings-changed", settingsChangeSeen(), "no settings-changed record");

    /* The library's own application object has no screens. */
    width = 7;
    report("monitors-without-gui", HXApiGetMonitorMetricsForMonitor(0, &width, &height, &left, &top) == 0 && width == 7,
           "answered");
    lastError(text, sizeof text);
    report("monitors-error", strstr(text, "GUI") != NULL, text);

    /* A short buffer still ends in NUL: "No G" and a NUL. */
    memset(text, 'x', sizeof text);
    lastError(text, 5);
    report("bounded-copy", text[4] == '\0' && strlen(text) == 4 && text[5] == 'x', text);

    /* 10,000 touches on a virtual device of its own, injected in a tight loop. */
    {
        unsigned char device = 0;
        long started;
        int i;
        int inOrder = 1;
        report("add-device", HXApiAddDevice(2, "capi", &device) == 1 && device != 0, NULL);
        report("register-positions", HXApiRegisterEvent(device, 0, _EventTypeXY, onPosition) == 1, NULL);
        started = nowMs();
        for (i = 0; i < kTouches; ++i)
            HXApiInjectTouch(device, (unsigned)(1000 + i), 2000, 0, (unsigned short)(i + 1 < kTouches));
        snprintf(text, sizeof text, "%ld ms", nowMs() - started);
        report("inject-without-waiting", nowMs() - started < 3000, text);
        report("every-record", waitFor(&thePositionCount, kTouches, 20000), "records missing");
        for (i = 0; i < kTouches && i < thePositionCount; ++i)
            inOrder = inOrder && thePositions[i] == 1000 + i;
        report("in-order", inOrder && thePositionCount == kTouches, "out of order");
    }

    {
        long started = nowMs();
        HXApiClose();
        snprintf(text, sizeof text, "%ld ms", nowMs() - started);
        report("close-in-time", nowMs() - started < 5000, text);
    }
    report("closed", HXApiGetDriverVersion(text) == 0, "still answering");
    lastError(text, sizeof text);
    report("not-connected-after-close", strcmp(text, "Not Connected") == 0, text);
    return theFailures == 0 ? 0 : 1;
}
