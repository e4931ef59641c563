#pragma once

// Simple touch: in the user's session the primary agent turns the driver's digitiser records
// into mouse events. One contact at a time moves the pointer; pressing makes a left-button
// press, lifting a release. Posted through the HID system (HidEventPoster) unless the device's
// active_touch_interface is "simpletouch_cg", which posts Quartz events (SyntheticInput).

#include "vornpointerevent.h"

#include <QString>

#include <functional>

class QuartzMousePoster;

class SimpleTouch
{
public:
    // A setting read (handle 0: global); the empty text when it cannot be read.
    using SettingReader = std::function<QString(unsigned char handle, const QString& name)>;
    // A steady clock in milliseconds.
    using Clock = std::function<qint64()>;

    // Records further apart than this start reading the back end again and end the contact.
    static constexpr qint64 kPauseMs = 250;
    // A system poster that could not be opened is tried again after this long at the earliest.
    static constexpr qint64 kPortRetryMs = 10000;

    // Defaults: the driver's settings, the steady clock and the process's Quartz poster.
    SimpleTouch(SettingReader reader = SettingReader(), Clock clock = Clock(),
                QuartzMousePoster* quartz = nullptr);

    // One digitiser record, or the library's record of a connection that came or went (the
    // client library's event thread, one record at a time).
    void handle(const _PointerEvent& record);
    // Opens the system poster; false when its events reach nothing.
    bool initPort();

private:
    // The connection's touches are over: a button this agent holds goes up where it went down or
    // moved last, and the next record starts afresh (its contact, the back end read again).
    void endConnection();
    bool followContact(const _PointerEvent& record, bool outOfRange);
    void postHid(bool touching, bool outOfRange, const _PointerEvent& record);
    void postQuartz(bool touching, bool outOfRange, const _PointerEvent& record);

    SettingReader theReader;
    Clock theClock;
    QuartzMousePoster* theQuartz;

    qint64 theLastTime = -1;
    bool thePromptDone = false;
    bool theFollowing = false;
    int theDevice = -1;
    int theStylus = -1;
    int theReport = -1;
    bool theInterfaceRead = false;
    QString theInterface;
    qint16 theHidX = 0;
    qint16 theHidY = 0;
    bool theHidTouching = false;
    bool theQuartzTouching = false;
    float theQuartzX = 0;
    float theQuartzY = 0;
    bool thePortOpen = false;
    qint64 thePortTried = -1;
};

// The process's simple touch: StartSimpleTouch opens the system poster and registers
// SimpleTouchCallback for digitiser records of every device, and for the configuration records
// among which the library's connection records come; EndSimpleTouch unregisters it.
void StartSimpleTouch();
void EndSimpleTouch();
void InitPort();
void SimpleTouchCallback(unsigned long context, _PointerEvent* record);
