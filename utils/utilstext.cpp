#include "utils/utilscommands.h"

#include "vornapi.h"

namespace {
QString Terminated(const QByteArray& buffer)
{
    return QString::fromLatin1(buffer.constData(), int(qstrnlen(buffer.constData(), uint(buffer.size()))));
}
}

bool WordCountIs(const Words& words, int count)
{
    if (words.size() == count)
        return true;
    Usage();
    return false;
}

int DecimalOf(const QByteArray& word)
{
    return word.toInt(nullptr, 10);
}

QByteArray HandleText(unsigned char handle)
{
    return QByteArray::number(handle).rightJustified(2, ' ');
}

QString TextOf(const QByteArray& word)
{
    return QString::fromLocal8Bit(word);
}

QByteArray Local(const QString& text)
{
    return text.toLocal8Bit();
}

QString BufferSetting(unsigned char handle, const char* name, int size)
{
    QByteArray buffer(size, '\0');
    HXApiGetSetting(handle, name, buffer.data(), size);
    return Terminated(buffer);
}

QString ControllerBufferSetting(int controller, const char* name, int size)
{
    QByteArray buffer(size, '\0');
    HXApiGetControllerSetting(uchar(controller), name, buffer.data(), size);
    return Terminated(buffer);
}

int IntSetting(unsigned char handle, const char* name, int fallback)
{
    int value = 0;
    return HXApiGetSettingAsInt(handle, name, &value) ? value : fallback;
}
