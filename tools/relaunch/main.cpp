/*
 * Decodes the command line's words from the locale's encoding for Relaunch::run.
 */
#include "tools/relaunch/relaunch.h"

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return Relaunch::run(arguments);
}
