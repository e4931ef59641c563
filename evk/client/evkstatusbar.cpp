/*
 * Shows transfer and compression progress by setting ranges, values and colours on the bars that
 * setupUi creates and by raising the stacked page that holds the wanted bar. OnFileProgress also
 * picks theCurrentProgressBar, on which a following OnCompressProgress draws; the constructor
 * points it at the main bar to cover compression that comes first.
 */
#include "evk/client/evkstatusbar.h"

#include "evk/client/evkwidgethelpers.h"
#include "evk/evkcomms/commonsocket.h"

namespace {
const char* const kBytesSheet = " QProgressBar {\n     border: 0px ;\n }\n QProgressBar::chunk {\n     background-color: #05B8CC;\n }";
const char* const kCompressSheet = " QProgressBar {\n     border: 0px ;\n }\n QProgressBar::chunk {\n     background-color: #CCCCFF;\n }";
}

EVKStatusBar::EVKStatusBar(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setupUi(this);
    theCurrentProgressBar = theMainProgressBar;
    theStatusText->clear();
    // The design text would stay until the first status text or the first empty queue.
    theLabel->clear();
}

EVKStatusBar::~EVKStatusBar() = default;

void EVKStatusBar::languageChange()
{
    retranslateUi(this);
}

void EVKStatusBar::OnFileProgress(QString fileName, qint64 done, qint64 total, int fileIndex, int fileCount)
{
    theMainProgressBarSmall->setRange(0, fileCount);
    theMainProgressBarSmall->setValue(fileIndex);
    theSecondProgressBar->setRange(0, int(total));
    theSecondProgressBar->setValue(int(done));
    // Restores the transfer colour, since OnCompressProgress may have recoloured this bar; the
    // next line does the same for the main bar.
    theSecondProgressBar->setStyleSheet(QLatin1String(kBytesSheet));
    theMainProgressBar->setStyleSheet(theMainProgressBarSmall->styleSheet());
    theLabel->setText(fileName);
    if (fileCount == 1) {
        theCurrentProgressBar = theMainProgressBar;
        theMainProgressBar->setRange(1, int(total));
        theMainProgressBar->setValue(int(done));
        // A transfer of at most one block shows no progress.
        RaiseStackPageWith(total > CommonSocket::theSendBlockSize ? static_cast<QWidget*>(theMainProgressBar) : theBlankProgress);
        return;
    }
    theCurrentProgressBar = theSecondProgressBar;
    theMainProgressBar->setRange(1, fileCount);
    theMainProgressBar->setValue(fileIndex);
    // With 3 files, only file 3 with done equal to total brings up the main bar, at 3 of 3; until
    // then the second bar shows the current file's bytes.
    const bool lastComplete = done == total && fileIndex == fileCount;
    RaiseStackPageWith(lastComplete ? theMainProgressBar : theSecondProgressBar);
}

void EVKStatusBar::OnCompressProgress(qint64 done, qint64 total)
{
    theCurrentProgressBar->setRange(0, int(total));
    theCurrentProgressBar->setValue(int(done));
    theCurrentProgressBar->setStyleSheet(QLatin1String(kCompressSheet));
}
