#pragma once

// The API operation server: every client request arrives as message 6145 (eMsgAPIOperation),
// whose argument "mode" names the verb. A few verbs run on the framework's dispatch thread; every
// other verb is handed to the primary thread while the dispatch thread waits. A verb's reply is
// the dispatcher's SQL result: the rows of the last query it ran and the items it adds. A verb
// fails by throwing an EVKError, whose message the client gets as its error.

#include "evk/evkcommon/messagedispatcher.h"
#include "vorn/verbrights.h"

#include <QFile>
#include <QString>

#include <map>
#include <utility>
#include <vector>

class EVKDispatchThread;
class EVKParsedArgs;
class PostedEntry;

class VORNMessageDispatcher : public MessageDispatcher
{
public:
    typedef void (VORNMessageDispatcher::*Handler)();
    // A verb reads its arguments from the request (or from one element of a "posted" batch).
    typedef void (VORNMessageDispatcher::*Verb)(const EVKParsedArgs& args);
    // The verb catalogue: a mode, its handler, and whether it reads or changes, injects or
    // posts (VerbRights: the latter only for root and the active session's user).
    struct VerbEntry
    {
        QString mode;
        Verb verb;
        VerbRights::Access access;
    };
    typedef std::vector<VerbEntry> VerbTable;

    VORNMessageDispatcher(const EVKParsedArgs& args, std::vector<QString>& response, const QString& peerAddress,
                          const EVKNODE& node, EVKDispatchThread& thread);
    ~VORNMessageDispatcher() override;

    // Declares 6145 and registers the factory for 0..25 and 6145; once, from main.
    static void Register();
    static MessageDispatcher* InstantiateMessageDispatcher(const EVKParsedArgs& args, std::vector<QString>& response,
                                                           const QString& peerAddress, const EVKNODE& node,
                                                           EVKDispatchThread& thread);
    static void AddCommandHandler(int type, Handler handler);

    // This program's handler of the type, else the framework's.
    void Dispatch(const EVKMessageType& aMsgType) override;
    void APIOperationCmd();
    void APIOperationCmdPrimaryThread();
    void APIOperationPosted(const EVKParsedArgs& args);

    // The file of a dump or load verb: "filepath" made absolute against the client's "cwd", or
    // the default name in the data store when "filepath" is empty.
    QString GetPassedFile(const EVKParsedArgs& args, const QString& defaultName) const;

    // The verbs answered on the dispatch thread, then those run on the primary thread.
    static const VerbTable& DispatchThreadVerbs();
    static const VerbTable& PrimaryThreadVerbs();

    static std::map<int, Handler> theCommandTable;
    // The entries of a "posted" batch that one hand-over to the primary thread runs.
    static constexpr size_t kPostedSlice = 256;

    // The values an injection carries, from the verb's arguments or a posted entry.
    struct InjectedContact
    {
        QString id;
        int x = 0;
        int y = 0;
        int stylus = 0;
        int flags = 0;
        bool touching = false;
    };

private:
    // The injections of one slice of a "posted" batch, read on the dispatch thread: the
    // contacts up to the first entry that fails, and that entry's error.
    struct PostedSlice
    {
        std::vector<InjectedContact> contacts;
        bool failed = false;
        EVKError failure;
    };

    static const VerbEntry* FindVerb(const VerbTable& table, const QString& mode);
    // Reads the slice that starts at first; never throws, a fault is the slice's failure.
    void ReadPostedSlice(size_t first, PostedSlice& slice) const;
    // The slice the primary thread runs next; null: the batch is read there, whole.
    const PostedSlice* thePostedSlice = nullptr;
    PostedSlice thePostedSlices[2];
    // Opens a file the client named with the client's own rights; throws "Unable to open file %1".
    void OpenCallerFile(const QString& path, int access, QFile& file) const;

    // Events, programs and logging (dispatch thread).
    void GetDriverVersion(const EVKParsedArgs& args);
    void PostPointerEvent(const EVKParsedArgs& args);
    void RegisterEvent(const EVKParsedArgs& args);
    void UnregisterEvent(const EVKParsedArgs& args);
    void FileDebug(const EVKParsedArgs& args);
    void MousePortInterfaceEnable(const EVKParsedArgs& args);
    void UtilsUnload(const EVKParsedArgs& args);
    void RegisterProgram(const EVKParsedArgs& args);
    void GetHistory(const EVKParsedArgs& args);
    void ApiUninstall(const EVKParsedArgs& args);
    void Notify(const EVKParsedArgs& args);
    void BootLog(const EVKParsedArgs& args);

    // Settings (primary thread).
    void GetControllerSetting(const EVKParsedArgs& args);
    void GetSetting(const EVKParsedArgs& args);
    void SetSetting(const EVKParsedArgs& args);
    void GetSettings(const EVKParsedArgs& args);
    void GetHelp(const EVKParsedArgs& args);
    void UtilsGet(const EVKParsedArgs& args);
    void DumpSettings(const EVKParsedArgs& args);
    void LoadSettings(const EVKParsedArgs& args);

    // Raw data, injection and diagnostics (primary thread).
    void PostPacketBytes(const EVKParsedArgs& args);
    void InjectTouch(const EVKParsedArgs& args);
    // One injection entry of a "posted" batch, as the verb would run it.
    void InjectPosted(const PostedEntry& entry);
    void InjectContact(const InjectedContact& contact);
    void RecordRaw(const EVKParsedArgs& args);
    void RecordRawEnd(const EVKParsedArgs& args);
    void Diagnostics(const EVKParsedArgs& args);

    // Devices (primary thread).
    void GetMaxZ(const EVKParsedArgs& args);
    void DisplayChange(const EVKParsedArgs& args);
    void DeleteDevice(const EVKParsedArgs& args);
    void GetUsbInfo(const EVKParsedArgs& args);
    void AddDevice(const EVKParsedArgs& args);
    void GetRelativeDevice(const EVKParsedArgs& args);
    void GetRelativeDeviceFromHandle(const EVKParsedArgs& args);
    void IsDeviceConnected(const EVKParsedArgs& args);
    void Calibrate(const EVKParsedArgs& args);
    std::vector<QString> DeviceHandles();

    // Device input and output, and the USB transport (primary thread).
    void HidGetFeature(const EVKParsedArgs& args);
    void HidSetFeature(const EVKParsedArgs& args);
    void SendLegacyMacroSynchronous(const EVKParsedArgs& args);
    void SendMacroSynchronous(const EVKParsedArgs& args);
    void SendRS232(const EVKParsedArgs& args);
    void SetCoolTouchThreshold(const EVKParsedArgs& args);
    void UsbDevices(const EVKParsedArgs& args);
    void DeviceChange(const EVKParsedArgs& args);
    void UsbAttach(const EVKParsedArgs& args);

    void DeleteSettings(const QString& pattern, qlonglong id);
    void WriteSetting(const QString& name, const QString& value, qlonglong id, bool isInt, bool isDevice);
};
