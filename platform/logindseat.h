#pragma once

#include <QString>

// The user of the active session on a seat, as logind keeps it in the seat's file in
// /run/systemd/seats (the "ACTIVE_UID=" line, which sd-login reads): read without D-Bus, so that
// the root daemon links none. logind replaces the file whole at every change of session, so a
// read sees either the old or the new one.
class LogindSeat
{
public:
    enum State {
        NoLogind,   // no seat file: no logind, or no such seat (a container, a machine without one)
        NoneActive, // the file names no active session
        Active,     // uid is the active session's user
        Unusable,   // a file that cannot be trusted or read: a link, not root's, writable by
                    // others, too large, an ACTIVE_UID that is no uid
    };
    struct Reading
    {
        State state = NoLogind;
        uint uid = 0;
        QString reason; // what made it Unusable
    };

    static const char kSeat0[]; // "/run/systemd/seats/seat0"
    // A seat file holds a few hundred bytes; one past this is not logind's.
    static constexpr qint64 kMaxBytes = 64 * 1024;

    explicit LogindSeat(const QString& path = QString::fromLatin1(kSeat0));

    QString path() const { return thePath; }
    // The file as it is now; every call reads it again.
    Reading read() const;
    // The same for the text of a seat file.
    static Reading parse(const QByteArray& text);

private:
    QString thePath;
};
