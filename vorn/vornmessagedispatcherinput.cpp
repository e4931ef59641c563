// The verbs of the device input path: raw packets and ready-made contacts fed into a device,
// the raw-data capture file and the report-descriptor dump. All run on the primary thread.

#include "vorn/vornmessagedispatcher.h"

#include "vorn/connection.h"
#include "vorn/dataevent.h"
#include "vorn/datasource.h"
#include "vorn/peerfiles.h"
#include "vorn/postedentry.h"
#include "vorn/usb/usbdatasource.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace {
const QString kApiLocation = QStringLiteral("api");
const int kApiEndpoint = 0x81;

Connection* DeviceOf(const EVKParsedArgs& args)
{
    Connection* device = Connection::GetConnection(args.NamedScalar(QStringLiteral("id"), false));
    if (!device)
        EVKThrow(QObject::tr("Device not found"));
    return device;
}

// Blank-separated hexadecimal tokens, one byte each (the low eight bits; a token that is not
// hexadecimal gives 0).
QByteArray PacketBytes(const QString& data)
{
    QByteArray bytes;
    for (const QString& token : data.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        bytes.append(static_cast<char>(token.toUShort(nullptr, 16) & 0xff));
    return bytes;
}

QStringRef RefOf(const QString& text)
{
    return QStringRef(&text);
}

QStringRef RefOf(const QStringRef& text)
{
    return text;
}

// QString::toInt's answer, found directly for up to nine decimal digits (what an injection
// carries) instead of through Qt's locale conversion; any other text goes to Qt.
int DecimalOf(const QStringRef& text)
{
    const int size = text.size();
    if (size == 0 || size > 9)
        return text.toInt();
    int value = 0;
    for (const QChar c : text) {
        const ushort digit = c.unicode() - ushort('0');
        if (digit > 9)
            return text.toInt();
        value = value * 10 + digit;
    }
    return value;
}

// The arguments of an injection, read in the order that decides which missing one is named.
template <class Args>
VORNMessageDispatcher::InjectedContact ContactOf(const Args& args)
{
    VORNMessageDispatcher::InjectedContact contact;
    contact.id = RefOf(args.NamedScalar(QStringLiteral("id"), false)).toString();
    contact.x = DecimalOf(RefOf(args.NamedScalar(QStringLiteral("x"), false)));
    contact.y = DecimalOf(RefOf(args.NamedScalar(QStringLiteral("y"), false)));
    contact.stylus = DecimalOf(RefOf(args.NamedScalar(QStringLiteral("st"), false)));
    contact.flags = DecimalOf(RefOf(args.NamedScalar(QStringLiteral("inject_flags"), false)));
    contact.touching = DecimalOf(RefOf(args.NamedScalar(QStringLiteral("touching"), false))) != 0;
    return contact;
}

QString DumpLine(const QByteArray& bytes, int from, int count)
{
    QString line;
    for (int i = from; i < from + count; ++i)
        line += QStringLiteral("0x") + QString::number(static_cast<quint8>(bytes.at(i)), 16).rightJustified(2, QLatin1Char('0')).toUpper()
                + QLatin1Char(' ');
    return line;
}
}

void VORNMessageDispatcher::PostPacketBytes(const EVKParsedArgs& args)
{
    args.NamedScalar(QStringLiteral("id"), false);
    const QByteArray bytes = PacketBytes(args.NamedScalar(QStringLiteral("data"), false));
    const Connection* device = DeviceOf(args);
    if (!DataSource::theInstance)
        EVKThrow(QStringLiteral("Not connected"));
    // Queued behind the transports' packets, and decoded as theirs are.
    QCoreApplication::postEvent(DataSource::theInstance,
                                new DataEvent(device->ControllerId(), device->BindKey(), kApiLocation,
                                              bytes.constData(), bytes.size(), 0, kApiEndpoint));
}

void VORNMessageDispatcher::InjectTouch(const EVKParsedArgs& args)
{
    InjectContact(ContactOf(args));
}

void VORNMessageDispatcher::InjectPosted(const PostedEntry& entry)
{
    InjectContact(ContactOf(entry));
}

void VORNMessageDispatcher::ReadPostedSlice(size_t first, PostedSlice& slice) const
{
    slice.contacts.clear();
    slice.failed = false;
    try {
        const std::vector<QString>& elements = theArgs.NamedVector(QStringLiteral("args"));
        const size_t end = std::min(elements.size(), first + kPostedSlice);
        PostedEntry entry;
        for (size_t i = first; i < end; ++i) {
            entry.Read(elements[i]);
            if (entry.NamedScalar(QStringLiteral("mode"), true) == QLatin1String("injecttouch"))
                slice.contacts.push_back(ContactOf(entry));
        }
    } catch (const EVKError& error) {
        slice.failed = true;
        slice.failure = error;
    } catch (...) {
        slice.failed = true;
        slice.failure = EVKError(QStringLiteral("Unexpected error"), QStringLiteral(__FILE__), __LINE__);
    }
}

void VORNMessageDispatcher::InjectContact(const InjectedContact& contact)
{
    Connection* device = Connection::GetConnection(contact.id);
    if (!device)
        EVKThrow(tr("Device not found"));

    DataEvent event(device->ControllerId(), device->BindKey(), kApiLocation, nullptr, 0, 0, kApiEndpoint);
    event.reportId = 1;
    event.reportIndex = 0;
    event.rawX = contact.x;
    event.rawY = contact.y;
    event.rawZ = 0;
    event.stylus = quint32(contact.stylus);
    event.contactStatus = DataEvent::kInRange | (contact.touching ? DataEvent::kTip : 0);
    event.statusValid = DataEvent::kTip | DataEvent::kInRange;
    event.stylusValid = 1;
    event.zValid = 0;
    event.digitiserType = _DigitiserTypeTouch;
    event.injectFlags = quint32(contact.flags) | _InjectInjected;
    if (USBDataSource::theInstance)
        USBDataSource::theInstance->GetControllerSettings(device->ControllerId(), device->BindKey());
    device->_TouchReport(event);
}

// The file is opened with the caller's own rights: the daemon runs as root.
void VORNMessageDispatcher::RecordRaw(const EVKParsedArgs& args)
{
    const QString& path = args.NamedScalar(QStringLiteral("logpath"), false);
    DataSource::RecordRawStart(path, [this](const QString& name, QFile& file) {
        QString reason = QStringLiteral("not an absolute path");
        if (QDir::isAbsolutePath(name) && PeerFiles::Open(theNode, name, PeerFiles::Write, file, reason))
            return true;
        EVKLog(EVKLog::Err) << "Unable to open log file " << name << ": " << reason;
        return false;
    });
}

void VORNMessageDispatcher::RecordRawEnd(const EVKParsedArgs&)
{
    DataSource::RecordRawEnd();
}

void VORNMessageDispatcher::Diagnostics(const EVKParsedArgs& args)
{
    const QString& id = args.NamedScalar(QStringLiteral("id"), false);
    const QString& test = args.NamedScalar(QStringLiteral("test"), false);
    args.NamedScalar(QStringLiteral("arg"), true);
    if (test != QLatin1String("dumphid"))
        EVKThrow(tr("Unrecognised option"));

    const QString bindKey = Connection::GetBindKey(id);
    if (bindKey.isEmpty())
        return;
    std::vector<QString>& reply = SQLResult();
    unsigned k = 0;
    const QString report = QStringLiteral("report");
    for (const auto& [key, entry] : USBDataSource::GetHidReportDescriptors()) {
        if (key.first != bindKey)
            continue;
        EVKArgs::MakeIndexedArg(reply, report, k++, QStringLiteral("** Interface ") + QString::number(key.second, 16));
        EVKArgs::MakeIndexedArg(reply, report, k++, QString());
        EVKArgs::MakeArg(reply, QStringLiteral("vid"), QStringLiteral("%1").arg(uint(Connection::GetVid(id)), 4, 16, QLatin1Char('0')));
        EVKArgs::MakeArg(reply, QStringLiteral("pid"), QStringLiteral("%1").arg(uint(Connection::GetPid(id)), 4, 16, QLatin1Char('0')));
        const QByteArray& bytes = entry.second;
        for (int at = 0; at < bytes.size(); at += 16)
            EVKArgs::MakeIndexedArg(reply, report, k++, DumpLine(bytes, at, std::min(16, bytes.size() - at)));
        EVKArgs::MakeIndexedArg(reply, report, k++, QString());
    }
}
