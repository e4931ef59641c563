#pragma once

#include <QObject>
#include <QProcess>
#include <QTimer>

#include <memory>

// GNOME Shell's magnifier, driven through its settings with the gsettings tool: the factor in
// org.gnome.desktop.a11y.magnifier mag-factor, on and off in org.gnome.desktop.a11y.applications
// screen-magnifier-enabled. One gsettings at a time, started and never waited for; the factors
// asked while one runs are folded into the last, and one that hangs is killed. Main thread only.
class GnomeMagnifier : public QObject
{
public:
    GnomeMagnifier();
    ~GnomeMagnifier() override;

    // 1.0 turns the magnifier off.
    void setFactor(double factor);

private:
    // The next key to write, or nothing when the settings say what was asked.
    QStringList nextWrite();
    void writeNext();
    void finished();

    double theWanted = 1.0;
    double theWrittenFactor = 0.0; // not known yet: written with the first zoom
    int theWrittenEnabled = -1;    // 0, 1; -1 not known yet
    std::unique_ptr<QProcess> theProcess;
    QTimer theTimeout;
    bool theTimedOut = false;
    bool theFailureLogged = false;
};
