#include "vorn/vornmessagedispatcher.h"

#include "vorn/apidispatchobject.h"
#include "vorn/clientevents.h"
#include "vorn/peerfiles.h"
#include "vorn/postedentry.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QDir>

#include <algorithm>

std::map<int, VORNMessageDispatcher::Handler> VORNMessageDispatcher::theCommandTable;

namespace {
const int kFirstFrameworkType = 0;
const int kLastFrameworkType = 25;
}

VORNMessageDispatcher::VORNMessageDispatcher(const EVKParsedArgs& args, std::vector<QString>& response,
                                             const QString& peerAddress, const EVKNODE& node, EVKDispatchThread& thread)
    : MessageDispatcher(args, response, peerAddress, node, thread)
{
    // Every peer that sends anything has its client record and event thread from then on.
    ClientEvents::Register(node, QStringLiteral("0"), QStringLiteral("0"), 0);
}

VORNMessageDispatcher::~VORNMessageDispatcher() = default;

void VORNMessageDispatcher::Register()
{
    EVKMessageType::DeclareMessage(eMsgAPIOperation, QStringLiteral("eMsgAPIOperation"));
    AddCommandHandler(eMsgAPIOperation, &VORNMessageDispatcher::APIOperationCmd);
    EVKRegisterDispatcherInstantiationFunc(&VORNMessageDispatcher::InstantiateMessageDispatcher, kFirstFrameworkType,
                                           kLastFrameworkType);
    EVKRegisterDispatcherInstantiationFunc(&VORNMessageDispatcher::InstantiateMessageDispatcher, eMsgAPIOperation,
                                           eMsgAPIOperation);
}

MessageDispatcher* VORNMessageDispatcher::InstantiateMessageDispatcher(const EVKParsedArgs& args,
                                                                       std::vector<QString>& response,
                                                                       const QString& peerAddress, const EVKNODE& node,
                                                                       EVKDispatchThread& thread)
{
    return new VORNMessageDispatcher(args, response, peerAddress, node, thread);
}

void VORNMessageDispatcher::AddCommandHandler(int type, Handler handler)
{
    theCommandTable[type] = handler;
}

void VORNMessageDispatcher::Dispatch(const EVKMessageType& aMsgType)
{
    const auto found = theCommandTable.find(aMsgType.number());
    if (found == theCommandTable.end()) {
        // The framework's own commands; a type it has no handler for fails the command there.
        MessageDispatcher::Dispatch(aMsgType);
        return;
    }
    (this->*(found->second))();
}

// Reads: anyone local. Changes, Injects, Posts: root and the active session's user.
const VORNMessageDispatcher::VerbTable& VORNMessageDispatcher::DispatchThreadVerbs()
{
    using R = VerbRights;
    static const VerbTable verbs = {
        {QStringLiteral("getdriverversion"), &VORNMessageDispatcher::GetDriverVersion, R::Reads},
        {QStringLiteral("postpointerevent"), &VORNMessageDispatcher::PostPointerEvent, R::Posts},
        {QStringLiteral("register"), &VORNMessageDispatcher::PostPointerEvent, R::Posts},
        {QStringLiteral("registerevent"), &VORNMessageDispatcher::RegisterEvent, R::Reads},
        {QStringLiteral("unregisterevent"), &VORNMessageDispatcher::UnregisterEvent, R::Reads},
        // The daemon's one log, moved into the caller's folder.
        {QStringLiteral("filedebug"), &VORNMessageDispatcher::FileDebug, R::Changes},
        // A client's switch holds every touch off the pointer.
        {QStringLiteral("mouseportinterfaceenable"), &VORNMessageDispatcher::MousePortInterfaceEnable, R::Changes},
        {QStringLiteral("vornutilsunload"), &VORNMessageDispatcher::UtilsUnload, R::Posts},
        // A name held is what other programs step aside for ("VORN Calibrate" holds the pointer
        // still); signalling its holder posts to it.
        {QStringLiteral("registerprogram"), &VORNMessageDispatcher::RegisterProgram, R::Changes},
        {QStringLiteral("gethistory"), &VORNMessageDispatcher::GetHistory, R::Reads},
        {QStringLiteral("api_uninstall"), &VORNMessageDispatcher::ApiUninstall, R::Changes},
        {QStringLiteral("notify"), &VORNMessageDispatcher::Notify, R::Posts},
        {QStringLiteral("bootlog"), &VORNMessageDispatcher::BootLog, R::Changes},
    };
    return verbs;
}

// The device verbs join this table as the device side is built.
const VORNMessageDispatcher::VerbTable& VORNMessageDispatcher::PrimaryThreadVerbs()
{
    using R = VerbRights;
    static const VerbTable verbs = {
        {QStringLiteral("posted"), &VORNMessageDispatcher::APIOperationPosted, R::Injects},
        {QStringLiteral("diagnostics"), &VORNMessageDispatcher::Diagnostics, R::Reads},
        {QStringLiteral("postpacketbytes"), &VORNMessageDispatcher::PostPacketBytes, R::Injects},
        // The driver's one raw capture, which anyone's end would end.
        {QStringLiteral("recordraw"), &VORNMessageDispatcher::RecordRaw, R::Changes},
        {QStringLiteral("recordrawend"), &VORNMessageDispatcher::RecordRawEnd, R::Changes},
        {QStringLiteral("getmaxz"), &VORNMessageDispatcher::GetMaxZ, R::Reads},
        {QStringLiteral("display_change"), &VORNMessageDispatcher::DisplayChange, R::Changes},
        {QStringLiteral("deldevice"), &VORNMessageDispatcher::DeleteDevice, R::Changes},
        // Asks whether an install runs.
        {QStringLiteral("wait4install"), &VORNMessageDispatcher::DisplayChange, R::Reads},
        {QStringLiteral("getusbinfo"), &VORNMessageDispatcher::GetUsbInfo, R::Reads},
        {QStringLiteral("adddevice"), &VORNMessageDispatcher::AddDevice, R::Changes},
        {QStringLiteral("getcontrollersetting"), &VORNMessageDispatcher::GetControllerSetting, R::Reads},
        {QStringLiteral("getsetting"), &VORNMessageDispatcher::GetSetting, R::Reads},
        {QStringLiteral("setsetting"), &VORNMessageDispatcher::SetSetting, R::Changes},
        {QStringLiteral("getrelativedevice"), &VORNMessageDispatcher::GetRelativeDevice, R::Reads},
        {QStringLiteral("getrelativedevicefromhandle"), &VORNMessageDispatcher::GetRelativeDeviceFromHandle, R::Reads},
        {QStringLiteral("vornutilsget"), &VORNMessageDispatcher::UtilsGet, R::Reads},
        {QStringLiteral("isdeviceconnected"), &VORNMessageDispatcher::IsDeviceConnected, R::Reads},
        // Written with the caller's own rights.
        {QStringLiteral("dumpsettings"), &VORNMessageDispatcher::DumpSettings, R::Reads},
        {QStringLiteral("loadsettings"), &VORNMessageDispatcher::LoadSettings, R::Changes},
        {QStringLiteral("injecttouch"), &VORNMessageDispatcher::InjectTouch, R::Injects},
        {QStringLiteral("getsettings"), &VORNMessageDispatcher::GetSettings, R::Reads},
        {QStringLiteral("gethelp"), &VORNMessageDispatcher::GetHelp, R::Reads},
        // Asks the tray agent to calibrate.
        {QStringLiteral("calibrate"), &VORNMessageDispatcher::Calibrate, R::Posts},
        {QStringLiteral("hidgetfeature"), &VORNMessageDispatcher::HidGetFeature, R::Reads},
        {QStringLiteral("hidsetfeature"), &VORNMessageDispatcher::HidSetFeature, R::Changes},
        // Commands to the controller, which may change what it does.
        {QStringLiteral("sendlegacymacrosynchronous"), &VORNMessageDispatcher::SendLegacyMacroSynchronous, R::Changes},
        {QStringLiteral("sendmacrosynchronous"), &VORNMessageDispatcher::SendMacroSynchronous, R::Changes},
        {QStringLiteral("sendrs232"), &VORNMessageDispatcher::SendRS232, R::Changes},
        {QStringLiteral("setcooltouchthreshold"), &VORNMessageDispatcher::SetCoolTouchThreshold, R::Changes},
        {QStringLiteral("usbdevices"), &VORNMessageDispatcher::UsbDevices, R::Reads},
        {QStringLiteral("device_change"), &VORNMessageDispatcher::DeviceChange, R::Changes},
        {QStringLiteral("usbattach"), &VORNMessageDispatcher::UsbAttach, R::Changes},
    };
    return verbs;
}

const VORNMessageDispatcher::VerbEntry* VORNMessageDispatcher::FindVerb(const VerbTable& table, const QString& mode)
{
    for (const VerbEntry& entry : table) {
        if (entry.mode == mode)
            return &entry;
    }
    return nullptr;
}

void VORNMessageDispatcher::APIOperationCmd()
{
    const QString& mode = theArgs.NamedScalar(QStringLiteral("mode"), false);
    if (const VerbEntry* entry = FindVerb(DispatchThreadVerbs(), mode)) {
        VerbRights::Check(theNode, mode, entry->access);
        (this->*entry->verb)(theArgs);
        return;
    }
    // Refused here, so an unknown or refused verb never holds up the primary thread.
    const VerbEntry* entry = FindVerb(PrimaryThreadVerbs(), mode);
    if (!entry)
        EVKThrow(QStringLiteral("Unknown mode: ") + mode);
    VerbRights::Check(theNode, mode, entry->access);
    ApiDispatchObject handOver(*this);
    if (mode != QLatin1String("posted")) {
        handOver.Run();
        return;
    }
    // A long batch runs in slices, in order: between them the primary thread serves its sockets
    // (the clients' answers and acknowledgements) and timers instead of waiting for the whole
    // batch. This thread reads the next slice's entries while the primary thread runs one.
    const size_t total = theArgs.NamedVector(QStringLiteral("args")).size();
    if (total == 0) {
        handOver.Run();
        return;
    }
    size_t slot = 0;
    ReadPostedSlice(0, thePostedSlices[slot]);
    for (size_t first = 0; first < total; first += kPostedSlice, slot ^= 1) {
        thePostedSlice = &thePostedSlices[slot];
        handOver.Start();
        const size_t next = first + kPostedSlice;
        const bool more = next < total && !thePostedSlices[slot].failed;
        if (more)
            ReadPostedSlice(next, thePostedSlices[slot ^ 1]);
        handOver.Wait();
        if (!more)
            break;
    }
}

void VORNMessageDispatcher::APIOperationCmdPrimaryThread()
{
    const QString& mode = theArgs.NamedScalar(QStringLiteral("mode"), false);
    const VerbEntry* entry = FindVerb(PrimaryThreadVerbs(), mode);
    if (!entry)
        EVKThrow(QStringLiteral("Unknown mode: ") + mode);
    (this->*entry->verb)(theArgs);
}

void VORNMessageDispatcher::APIOperationPosted(const EVKParsedArgs& args)
{
    if (thePostedSlice) {
        for (const InjectedContact& contact : thePostedSlice->contacts)
            InjectContact(contact);
        if (thePostedSlice->failed)
            throw thePostedSlice->failure;
        return;
    }
    // Read in place, entry after entry, into one reused view.
    PostedEntry entry;
    for (const QString& element : args.NamedVector(QStringLiteral("args"))) {
        entry.Read(element);
        if (entry.NamedScalar(QStringLiteral("mode"), true) != QLatin1String("injecttouch"))
            continue;
        InjectPosted(entry);
    }
}

QString VORNMessageDispatcher::GetPassedFile(const EVKParsedArgs& args, const QString& defaultName) const
{
    const QString& path = args.NamedScalar(QStringLiteral("filepath"), false);
    const QString& cwd = args.NamedScalar(QStringLiteral("cwd"), false);
    if (path.isEmpty())
        return QDir(EVKDataStore()).absoluteFilePath(defaultName);
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    // The daemon's own working directory means nothing to the client.
    if (!QDir::isAbsolutePath(cwd))
        EVKThrow(QStringLiteral("Unable to open file %1").arg(path));
    return QDir::cleanPath(QDir(cwd).absoluteFilePath(path));
}

void VORNMessageDispatcher::OpenCallerFile(const QString& path, int access, QFile& file) const
{
    QString reason;
    if (PeerFiles::Open(theNode, path, PeerFiles::Access(access), file, reason))
        return;
    EVKLog(EVKLog::Err) << "Unable to open file " << path << ": " << reason;
    EVKThrow(QStringLiteral("Unable to open file %1").arg(path));
}
