#include "platform/machineid.h"
#include "platform/platformservice.h"

#include <QFile>

QString MachineId::platformUuid() const
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(file.readLine(512)).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

MachineId& MachineId::instance()
{
    return PlatformService<MachineId>::get();
}

void MachineId::setInstance(MachineId* fake)
{
    PlatformService<MachineId>::set(fake);
}
