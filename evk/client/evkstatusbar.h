#pragma once

// The strip of request indicators of a window program: status text, transfer and compression
// progress, selection count, database name, connection picture and the activity light that is
// also the abort button. EVKRequest::Start makes one per session whose main object is a widget;
// the request machinery writes into it.

#include "evk/client/ui_evkstatusbar.h"

#include <QWidget>

class QProgressBar;

class EVKStatusBar : public QWidget, public Ui::EVKStatusBar
{
    Q_OBJECT
public:
    explicit EVKStatusBar(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~EVKStatusBar() override;

    // The bar that compression progress is drawn on.
    QProgressBar* CurrentProgressBar() const { return theCurrentProgressBar; }

public slots:
    virtual void languageChange();
    // File fileIndex of fileCount: done of total bytes. One file shows its bytes on the main bar
    // (only when it needs more than one send block); several show bytes and files on two bars.
    void OnFileProgress(QString fileName, qint64 done, qint64 total, int fileIndex, int fileCount);
    void OnCompressProgress(qint64 done, qint64 total);

private:
    QProgressBar* theCurrentProgressBar;
};
