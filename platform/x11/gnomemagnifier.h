#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

// GNOME Shell's magnifier, driven through its settings with the gsettings tool: the factor in
// org.gnome.desktop.a11y.magnifier mag-factor, on and off in org.gnome.desktop.a11y.applications
// screen-magnifier-enabled. First both are read, so a zoom goes on from the user's; then one
// gsettings at a time, started and never waited for; the factors asked while one runs are folded
// into the last, and one that hangs is killed. Main thread only.
class GnomeMagnifier : public QObject
{
public:
    // Told the magnification the settings had when read (1.0 when the magnifier was off).
    explicit GnomeMagnifier(std::function<void(double)> read = nullptr);
    ~GnomeMagnifier() override;

    // 1.0 turns the magnifier off.
    void setFactor(double factor);

private:
    // The next gsettings call, or nothing when the settings say what was asked.
    QStringList nextCall();
    void runNext();
    void finished();
    void takeReading(const QStringList& call, const QByteArray& answer);

    std::function<void(double)> theRead;
    QStringList theReads;
    double theWanted = 1.0;
    bool theWantedSet = false;
    double theWrittenFactor = 0.0; // not known yet
    int theWrittenEnabled = -1;    // 0, 1; -1 not known yet
    std::unique_ptr<QProcess> theProcess;
    QStringList theCall;
    QTimer theTimeout;
    bool theTimedOut = false;
    bool theFailureLogged = false;
};
