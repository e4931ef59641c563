#pragma once

// The dispatcher of the messaging tests' programs: message 6145 with a "mode" verb, and on the
// client side message 5120 that a server pushes.
//
//   echo (value)        -> value
//   fail (message)      -> the error message
//   sleep (ms, tag)     -> after ms; records when it ran (Intervals; end -1 while it runs)
//   blob (size, seed)   -> data: random text of the size, or repeated text with seed 0
//   digest (data)       -> size and sha1 of the data's UTF-8
//   report              -> the server's connections report
//   push (count)        -> the client's answer to a message 5120 the server sends it: seen
//   block               -> returns once its dispatch thread is being terminated (recorded as
//                          sleep is, tag "block")
//   hold                -> returns once the test calls Release, whatever happens meanwhile
//                          (recorded, tag "hold")
//   throw               -> throws something that is no framework error
//   5120 (count)        -> seen = count

#include "evk/evkcommon/messagedispatcher.h"

#include <QMutex>
#include <QString>

#include <functional>
#include <vector>

class TestDispatcher : public MessageDispatcher
{
    Q_OBJECT
public:
    struct Interval
    {
        QString tag;
        qint64 start;
        qint64 end;
    };

    using MessageDispatcher::MessageDispatcher;

    // Declares 6145 and 5120 and registers the factory for 0..25, 6145 and 5120.
    static void Register();
    static std::vector<Interval> Intervals();
    static void ClearIntervals();
    // Whether a command recorded with the tag is running now.
    static bool Running(const QString& tag);
    // Lets one "hold" command return.
    static void Release();

    void Dispatch(const EVKMessageType& aMsgType) override;

private:
    void ApiOperationCmd();
    void PointerEventCmd();
    void Reply(const QString& name, const QString& value);
    // Runs work as a recorded command of the tag.
    static void Recorded(const QString& tag, const std::function<void()>& work);
};
