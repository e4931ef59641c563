/*
 * Runs a file cipher as a command-line mode: it checks the arguments, probes both paths, then
 * hands the two open files to BlowFishZ. Problems are printed and the functions return nothing, so
 * the caller learns no outcome.
 */
#include "vorn/blowfishcommand.h"

#include "evk/evkcommon/blowfishz.h"
#include "evk/evkcommon/evkerror.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {
void say(const QString& text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}
}

void Usage(const char* program)
{
    const QByteArray name = QFileInfo(QString::fromLocal8Bit(program ? program : "")).fileName().toLocal8Bit();
    std::fprintf(stderr, "Usage: %s -blowfish encrypt|decrypt <password> <infile> <outfile>\n", name.constData());
    std::fprintf(stderr, "Usage: %s -compress <infile> <outfile>\n", name.constData());
}

void BlowFish(int argc, char** argv)
{
    // Six arguments are the program, the switch, the mode, the password and two paths. With
    // another count mode stays empty, fails the test below and brings up the usage.
    const QString mode = argc == 6 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode != QLatin1String("encrypt") && mode != QLatin1String("decrypt")) {
        Usage(argc > 0 ? argv[0] : nullptr);
        return;
    }
    const QString password = QString::fromLocal8Bit(argv[3]);
    const QString inputPath = QString::fromLocal8Bit(argv[4]);
    const QString outputPath = QString::fromLocal8Bit(argv[5]);
    if (!QFileInfo::exists(inputPath)) {
        say(inputPath + QStringLiteral(" not found"));
        return;
    }
    if (QFileInfo::exists(outputPath)) {
        say(outputPath + QStringLiteral(" already exists"));
        return;
    }
    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("Open failed ") + inputPath);
        return;
    }
    QFile output(outputPath);
    // NewOnly makes the open itself fail if the file appeared after the check above, so the
    // removal at the end can only hit a file created here.
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        say(QStringLiteral("Open failed ") + outputPath);
        return;
    }
    // Stays false when BlowFishZ throws, so an exception leads to the same removal as a false
    // result.
    bool ok = false;
    try {
        ok = BlowFishZ(mode == QLatin1String("encrypt"), password, &input, &output, true);
    } catch (const EVKError& error) {
        say(QString(error));
    } catch (const char* message) {
        say(QString::fromLatin1(message));
    }
    output.close();
    // A failed decryption leaves nothing half-written behind.
    if (!ok)
        QFile::remove(outputPath);
}
