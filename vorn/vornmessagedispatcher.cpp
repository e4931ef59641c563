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

const VORNMessageDispatcher::VerbTable& VORNMessageDispatcher::DispatchThreadVerbs()
{
    static const VerbTable verbs = {
        {QStringLiteral("getdriverversion"), &VORNMessageDispatcher::GetDriverVersion},
        {QStringLiteral("postpointerevent"), &VORNMessageDispatcher::PostPointerEvent},
        {QStringLiteral("register"), &VORNMessageDispatcher::PostPointerEvent},
        {QStringLiteral("registerevent"), &VORNMessageDispatcher::RegisterEvent},
        {QStringLiteral("unregisterevent"), &VORNMessageDispatcher::UnregisterEvent},
        {QStringLiteral("filedebug"), &VORNMessageDispatcher::FileDebug},
        {QStringLiteral("mouseportinterfaceenable"), &VORNMessageDispatcher::MousePortInterfaceEnable},
        {QStringLiteral("vornutilsunload"), &VORNMessageDispatcher::UtilsUnload},
        {QStringLiteral("registerprogram"), &VORNMessageDispatcher::RegisterProgram},
        {QStringLiteral("gethistory"), &VORNMessageDispatcher::GetHistory},
        {QStringLiteral("api_uninstall"), &VORNMessageDispatcher::ApiUninstall},
        {QStringLiteral("notify"), &VORNMessageDispatcher::Notify},
        {QStringLiteral("bootlog"), &VORNMessageDispatcher::BootLog},
    };
    return verbs;
}

// The device verbs join this table as the device side is built.
const VORNMessageDispatcher::VerbTable& VORNMessageDispatcher::PrimaryThreadVerbs()
{
    static const VerbTable verbs = {
        {QStringLiteral("posted"), &VORNMessageDispatcher::APIOperationPosted},
        {QStringLiteral("diagnostics"), &VORNMessageDispatcher::Diagnostics},
        {QStringLiteral("postpacketbytes"), &VORNMessageDispatcher::PostPacketBytes},
        {QStringLiteral("recordraw"), &VORNMessageDispatcher::RecordRaw},
        {QStringLiteral("recordrawend"), &VORNMessageDispatcher::RecordRawEnd},
        {QStringLiteral("getmaxz"), &VORNMessageDispatcher::GetMaxZ},
        {QStringLiteral("display_change"), &VORNMessageDispatcher::DisplayChange},
        {QStringLiteral("deldevice"), &VORNMessageDispatcher::DeleteDevice},
        {QStringLiteral("wait4install"), &VORNMessageDispatcher::DisplayChange},
        {QStringLiteral("getusbinfo"), &VORNMessageDispatcher::GetUsbInfo},
        {QStringLiteral("adddevice"), &VORNMessageDispatcher::AddDevice},
        {QStringLiteral("getcontrollersetting"), &VORNMessageDispatcher::GetControllerSetting},
        {QStringLiteral("getsetting"), &VORNMessageDispatcher::GetSetting},
        {QStringLiteral("setsetting"), &VORNMessageDispatcher::SetSetting},
        {QStringLiteral("getrelativedevice"), &VORNMessageDispatcher::GetRelativeDevice},
        {QStringLiteral("getrelativedevicefromhandle"), &VORNMessageDispatcher::GetRelativeDeviceFromHandle},
        {QStringLiteral("vornutilsget"), &VORNMessageDispatcher::UtilsGet},
        {QStringLiteral("isdeviceconnected"), &VORNMessageDispatcher::IsDeviceConnected},
        {QStringLiteral("dumpsettings"), &VORNMessageDispatcher::DumpSettings},
        {QStringLiteral("loadsettings"), &VORNMessageDispatcher::LoadSettings},
        {QStringLiteral("injecttouch"), &VORNMessageDispatcher::InjectTouch},
        {QStringLiteral("getsettings"), &VORNMessageDispatcher::GetSettings},
        {QStringLiteral("gethelp"), &VORNMessageDispatcher::GetHelp},
        {QStringLiteral("calibrate"), &VORNMessageDispatcher::Calibrate},
        {QStringLiteral("hidgetfeature"), &VORNMessageDispatcher::HidGetFeature},
        {QStringLiteral("hidsetfeature"), &VORNMessageDispatcher::HidSetFeature},
        {QStringLiteral("sendlegacymacrosynchronous"), &VORNMessageDispatcher::SendLegacyMacroSynchronous},
        {QStringLiteral("sendmacrosynchronous"), &VORNMessageDispatcher::SendMacroSynchronous},
        {QStringLiteral("sendrs232"), &VORNMessageDispatcher::SendRS232},
        {QStringLiteral("setcooltouchthreshold"), &VORNMessageDispatcher::SetCoolTouchThreshold},
        {QStringLiteral("usbdevices"), &VORNMessageDispatcher::UsbDevices},
        {QStringLiteral("device_change"), &VORNMessageDispatcher::DeviceChange},
        {QStringLiteral("usbattach"), &VORNMessageDispatcher::UsbAttach},
    };
    return verbs;
}

VORNMessageDispatcher::Verb VORNMessageDispatcher::FindVerb(const VerbTable& table, const QString& mode)
{
    for (const auto& entry : table) {
        if (entry.first == mode)
            return entry.second;
    }
    return nullptr;
}

void VORNMessageDispatcher::APIOperationCmd()
{
    const QString& mode = theArgs.NamedScalar(QStringLiteral("mode"), false);
    if (Verb verb = FindVerb(DispatchThreadVerbs(), mode)) {
        (this->*verb)(theArgs);
        return;
    }
    // Refused here, so an unknown verb never holds up the primary thread.
    if (!FindVerb(PrimaryThreadVerbs(), mode))
        EVKThrow(QStringLiteral("Unknown mode: ") + mode);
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
    Verb verb = FindVerb(PrimaryThreadVerbs(), mode);
    if (!verb)
        EVKThrow(QStringLiteral("Unknown mode: ") + mode);
    (this->*verb)(theArgs);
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
