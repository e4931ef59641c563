// vorn-tuio-login-item add|remove: writes or removes the global autostart entry of "VORN TUIO"
// beside it. Run by pkexec, which clears the environment; status 0 on success, 1 when it failed
// (the reason on standard error), 2 for a wrong argument.

#include "tools/tuiologinitem/fixedloginitem.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString word = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (word != QLatin1String("add") && word != QLatin1String("remove")) {
        std::fprintf(stderr, "usage: vorn-tuio-login-item add|remove\n");
        return 2;
    }
    QString reason;
    const bool done = word == QLatin1String("add") ? FixedLoginItem::add(&reason) : FixedLoginItem::remove(&reason);
    if (done)
        return 0;
    std::fprintf(stderr, "%s\n", qPrintable(reason));
    return 1;
}
