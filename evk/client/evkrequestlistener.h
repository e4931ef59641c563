#pragma once

// Runs the foreground actions of a session's requests on the main thread, where widgets live.

#include <QObject>

class EVKRequestListener : public QObject
{
    Q_OBJECT
public:
    explicit EVKRequestListener(QObject* mainObject);
    ~EVKRequestListener() override;

    // A delivered request runs its foreground action.
    bool event(QEvent* event) override;

    QObject* const theMainObject;

public slots:
    void OnAbort();
};
