#include "vorn/virtualdevice.h"

#include "vorn/connection.h"
#include "vorn/usb/hiddescriptorstore.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksql.h"
#include "platform/pathmapper.h"

#include <QFile>

#include <vector>

QString VirtualDevice::DescriptorPath()
{
    return PathMapper::map(QStringLiteral("/Library/Application Support/VORN/virtual.hid"));
}

QByteArray VirtualDevice::ReadDescriptorFile(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    if (file.size() > kMaxFileSize) {
        EVKLog(EVKLog::Err) << "Virtual device: " << path << " is larger than " << kMaxFileSize << " bytes; not read";
        return QByteArray();
    }
    QByteArray content = file.read(kMaxFileSize);
    const int nul = content.indexOf('\0');
    if (nul >= 0)
        content.truncate(nul);
    if (!content.startsWith("** Interface "))
        return QByteArray();
    return HidDescriptorStore::BytesFromDescriptorText(QString::fromLatin1(content));
}

void VirtualDevice::RegisterAll(EVKSql& sql, HidDescriptorStore& store)
{
    sql.DatabaseRequest(QStringLiteral("select vorn_connection.* from vorn_connection \n"
                                       "join vorn_setting on (vorn_setting.id_vorn_connection = vorn_connection.id \n"
                                       "or  vorn_setting.id_vorn_controller = vorn_connection.id_vorn_controller)\n"
                                       "and name = 'virtual_device' and value = '1'"),
                        EVKSql::eNoTransaction);
    std::vector<QString> ids, controllers, keys;
    EVKArgs::NamedArg(sql.SQLResult(), QStringLiteral("id"), ids);
    EVKArgs::NamedArg(sql.SQLResult(), QStringLiteral("id_vorn_controller"), controllers);
    EVKArgs::NamedArg(sql.SQLResult(), QStringLiteral("connection_key"), keys);

    for (size_t row = 0; row < ids.size() && row < controllers.size() && row < keys.size(); ++row) {
        const QString key = keys[row].isEmpty() ? QStringLiteral("virtual.") + ids[row] : keys[row];
        Connection::RegisterDatasource(key, key, true, controllers[row], true);
        const QByteArray descriptor = ReadDescriptorFile(DescriptorPath());
        if (descriptor.isEmpty())
            continue;
        const HIDParser2 parser(0, descriptor);
        if (parser.IsRejected())
            EVKLog(EVKLog::Err) << "Virtual device " << key << ": report descriptor rejected: " << parser.Error();
        store.SetHIDReportDescriptor(key, 0, descriptor, parser);
    }
}
