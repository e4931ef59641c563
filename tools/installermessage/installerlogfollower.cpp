#include "tools/installermessage/installerlogfollower.h"

#include <QFile>
#include <QTextCodec>
#include <QTextDecoder>

InstallerLogFollower::InstallerLogFollower(const QString& path, qint64 offset)
    : thePath(path)
    , theOffset(offset)
    , theDecoder(QTextCodec::codecForName("UTF-8")->makeDecoder())
{
}

InstallerLogFollower::~InstallerLogFollower() = default;

qint64 InstallerLogFollower::readInto(QString& text)
{
    QFile log(thePath);
    if (!log.open(QIODevice::ReadOnly) || !log.seek(theOffset))
        return 0;
    const QByteArray chunk = log.readAll();
    log.close();
    // The decoder keeps an incomplete sequence at the chunk's end until the next chunk.
    text += theDecoder->toUnicode(chunk);
    theOffset += chunk.size();
    return chunk.size();
}
