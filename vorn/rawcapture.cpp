#include "vorn/rawcapture.h"

#include "vorn/dataevent.h"

#include "evk/evkcommon/evkerror.h"

void RawCapture::Start(const QString& path)
{
    Start(path, [](const QString& name, QFile& file) {
        file.setFileName(name);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    });
}

void RawCapture::Start(const QString& path, const Opener& open)
{
    if (theFile.isOpen())
        EVKThrow(QStringLiteral("Already recording"));
    if (!open(path, theFile)) {
        theFile.close();
        EVKThrow(QStringLiteral("Unable to open log file ") + path);
    }
}

void RawCapture::End()
{
    if (theFile.isOpen())
        theFile.close();
}

void RawCapture::Record(const DataEvent& event)
{
    if (!theFile.isOpen()) {
        theLastFrom.clear();
        return;
    }
    const QString heading = event.bindKey.section(QLatin1Char('.'), 0, 0) + QStringLiteral(" Location ") + event.location;
    QByteArray text;
    if (heading != theLastFrom) {
        text += "-- from " + heading.toUtf8() + '\n';
        theLastFrom = heading;
        theLastTime.start();
    }
    if (theLastTime.isValid() && theLastTime.elapsed() > pauseAfterMs)
        text += "[pause]\n";

    static const char kDigits[] = "0123456789ABCDEF";
    text.reserve(text.size() + event.packet.size() * 3 + 1);
    for (const char byte : event.packet) {
        const auto value = static_cast<unsigned char>(byte);
        text += kDigits[value >> 4];
        text += kDigits[value & 0xF];
        text += ' ';
    }
    text += '\n';
    theFile.write(text);
    theFile.flush();
    theLastTime.start();
}
