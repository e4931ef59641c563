#pragma once

// The calls the gesture shell's fakes record, one text each ("startPressVisualization 10 20 1000"),
// in the order they came from any thread. The parts of one fake shell share one.

#include <QMutex>
#include <QString>
#include <QStringList>

class FakeShellCalls
{
public:
    void record(const QString& call);
    QStringList calls() const;
    // The calls of that name, with or without words after it.
    QStringList callsNamed(const QString& name) const;
    void clear();

private:
    mutable QMutex theMutex;
    QStringList theCalls;
};
