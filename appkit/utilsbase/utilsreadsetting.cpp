#include "appkit/utilsbase/utilsreadsetting.h"

#include "vornapi.h"

#include <QByteArray>

namespace {
QString Terminated(const QByteArray& buffer)
{
    return QString::fromLatin1(buffer.constData(), int(qstrnlen(buffer.constData(), uint(buffer.size()))));
}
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
