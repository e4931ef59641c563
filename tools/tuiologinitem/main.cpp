// vorn-tuio-login-item add|remove: writes or removes the global autostart entry of "VORN TUIO"
// beside it. Run by pkexec, which clears the environment; status 0 on success, 1 when it failed
// (the reason on standard error), 2 for a wrong argument.

#include "tools/tuiologinitem/fixedloginitem.h"

#include "platform/commandwords.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

namespace {
const char kUsage[] = "Usage: vorn-tuio-login-item add|remove\n"
                      "  add      writes the entry that starts VORN TUIO at login for all users\n"
                      "  remove   removes that entry\n"
                      "Run as root (VORN TUIO asks through pkexec).\n";
}

int main(int argc, char** argv)
{
    const CommandWords words(QStringLiteral("vorn-tuio-login-item"), QString::fromLatin1(kUsage));
    const QStringList given = CommandWords::of(argc, argv);
    const auto takes = [](const QString& word) { return word == QLatin1String("add") || word == QLatin1String("remove"); };
    if (const std::optional<int> status = words.check(given, takes))
        return *status;
    if (given.size() != 1)
        return words.refuse(QStringLiteral("it takes one word, add or remove"));
    QCoreApplication application(argc, argv);
    const QString word = given[0];
    QString reason;
    const bool done = word == QLatin1String("add") ? FixedLoginItem::add(&reason) : FixedLoginItem::remove(&reason);
    if (done)
        return 0;
    std::fprintf(stderr, "%s\n", qPrintable(reason));
    return 1;
}
