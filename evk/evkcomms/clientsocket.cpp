#include "evk/evkcomms/clientsocket.h"

#include "evk/evkcommon/blowfishz.h"
#include "evk/evkcommon/cblowfish.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkcancellable.h"
#include "evk/evkcommon/evkclientpart.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkplatform.h"
#include "evk/evkcommon/evksettings.h"
#include "evk/evkcommon/evktempfile.h"
#include "evk/evkcomms/configuredport.h"
#include "evk/server/passworddigest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>

#include <cstring>

QString ClientSocket::theAutoLoginAs;
QString ClientSocket::theSecondaryTestAccount = QStringLiteral("evktest");
QString ClientSocket::theTestHost;
int ClientSocket::theTestPort = 0;
int ClientSocket::theShortRetryMs = 1000;
int ClientSocket::theLongRetryMs = 10000;
int ClientSocket::theShortRetries = 60;
std::map<QString, ClientSocket*> ClientSocket::theInstances;
std::map<QString, QObject*> ClientSocket::theConnectionWatchers;
std::map<QString, bool> ClientSocket::theConnectedTargets;
std::map<QString, QString> ClientSocket::theConnectFailures;
QMutex ClientSocket::theInstancesMutex;

namespace {
const char* const kKeyDefault = "Kw)82#";
const int kPasswordBytes = 16;

EVKError clientError(const QString& message)
{
    return EVKError(message, QStringLiteral(__FILE__), __LINE__);
}

}

ClientSocket::ClientSocket(const QString& target, QObject* parent)
    : QTcpSocket(parent)
    , CommonSocket(false)
    , theFailureCount(0)
    , theServer(target)
{
    {
        QMutexLocker lock(&theInstancesMutex);
        EVK_ASSERT(theInstances.count(target) == 0);
        theInstances[target] = this;
    }
    qRegisterMetaType<QAbstractSocket::SocketState>("QAbstractSocket::SocketState");
    connect(this, &QAbstractSocket::stateChanged, this, &ClientSocket::OnStateChanged);
    connect(this, &QIODevice::readyRead, this, &ClientSocket::OnReadyRead);

    const QString control = EVKSettings::GetSetting(QStringLiteral("evk"), QStringLiteral("encryption_control"), QString());
    if (!control.isEmpty()) {
        const QString key = EVKSettings::GetSetting(QStringLiteral("evk"), QStringLiteral("encryption_control_key"),
                                                    QString::fromLatin1(kKeyDefault));
        thePassword = DecodeEncryptionControl(control, key);
    }

    const auto watcher = theConnectionWatchers.find(target);
    if (watcher != theConnectionWatchers.end() && watcher->second)
        connect(this, SIGNAL(ConnectStateChange(bool)), watcher->second, SLOT(OnConnectStateChange(bool)));
}

ClientSocket::~ClientSocket()
{
    // The socket's own teardown must not reach this object's slots any more.
    disconnect(this, nullptr, this, nullptr);
    abort();
    {
        QMutexLocker lock(&theInstancesMutex);
        theInstances.erase(theServer);
        theConnectedTargets.erase(theServer);
        theConnectFailures.erase(theServer);
    }
    delete theOneSecTimer;
    delete theKeepAliveTimer;
}

QString ClientSocket::DecodeEncryptionControl(const QString& value, const QString& key)
{
    if (value.isEmpty() || key.isEmpty())
        return QString();
    const QByteArray decoded = QByteArray::fromBase64(value.toLatin1());
    unsigned char buffer[kPasswordBytes] = {};
    const int end = decoded.indexOf('\0');
    const int length = qMin(kPasswordBytes, end < 0 ? decoded.size() : end);
    std::memcpy(buffer, decoded.constData(), size_t(length));
    const QByteArray keyBytes = key.toLatin1();
    const CBlowFish cipher(reinterpret_cast<const unsigned char*>(keyBytes.constData()), size_t(keyBytes.size()));
    cipher.Decrypt(buffer, sizeof buffer, CBlowFish::ECB);
    const void* zero = std::memchr(buffer, 0, sizeof buffer);
    const int size = zero ? int(static_cast<const unsigned char*>(zero) - buffer) : kPasswordBytes;
    return QString::fromUtf8(reinterpret_cast<const char*>(buffer), size);
}

EVKError ClientSocket::SendCommand(const QString& target, unsigned long type, const std::vector<QString>& args,
                                   EVKParsedArgs* result, const QString& filePath, EVKCancellable* request)
{
    ClientSocket* socket = nullptr;
    {
        QMutexLocker lock(&theInstancesMutex);
        const auto found = theInstances.find(target);
        if (found != theInstances.end())
            socket = found->second;
    }
    if (!socket)
        return clientError(QStringLiteral("Internal error"));
    return socket->SendCommand(type, args, result, filePath, request);
}

EVKError ClientSocket::SendCommand(unsigned long type, const std::vector<QString>& args, EVKParsedArgs* result,
                                   const QString& filePath, EVKCancellable* request)
{
    if (type == eMsgFileTransfer) {
        const int files = EVKArgs::NamedArg(args, QStringLiteral("nfiles"), true).toInt();
        const int file = EVKArgs::NamedArg(args, QStringLiteral("nfile"), true).toInt();
        DoSigFileProgress(TransferName(EVKArgs::NamedArg(args, QStringLiteral("target"), true)), 0, 100, file, files);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QFile* payload = nullptr;
    if (!filePath.isEmpty()) {
        const EVKError prepared = PreparePayloadFile(filePath, request, payload);
        if (!!prepared)
            return prepared;
    }
    if (request && !request->theCancelText.isEmpty()) {
        delete payload;
        return clientError(QStringLiteral("Operation cancelled"));
    }
    return _SendCommand(EVKMessageType(type), args, result, EVKNODE(0, QString()), payload);
}

// The file as it travels: gzip-compressed, or compressed and encrypted, in a temporary copy.
EVKError ClientSocket::PreparePayloadFile(const QString& filePath, EVKCancellable* request, QFile*& payload)
{
    QFile source(filePath);
    if (!source.exists())
        return clientError(QStringLiteral("File error"));
    if (!source.open(QIODevice::ReadOnly))
        return clientError(QStringLiteral("Unable to open %1").arg(filePath));
    std::unique_ptr<EVKTempFile> temporary(new EVKTempFile);
    const QString password = GetPwd(QString());
    if (!password.isEmpty()) {
        if (!temporary->open(QIODevice::WriteOnly) || !BlowFishZ(true, password, &source, temporary.get(), true))
            _EVKThrow(QStringLiteral("Encryption error"), __FILE__, __LINE__);
        temporary->close();
    } else if (!Compress(&source, temporary.get(), request, this)) {
        if (request && !request->theCancelText.isEmpty())
            return clientError(QStringLiteral("Operation cancelled"));
        return clientError(QStringLiteral("Failed to compress %1").arg(filePath));
    }
    source.close();
    payload = temporary.release();
    return EVKError();
}

EVKError ClientSocket::SendResponse(const EVKNODE& node, const std::vector<QString>& results, bool error,
                                    unsigned char sequence)
{
    ClientSocket* socket = PrimaryInstance();
    if (!socket)
        return clientError(QStringLiteral("Internal error"));
    return socket->_Send(EVKMessageType(error ? int(eMsgError) : int(eMsgResultSet)), results, node, sequence, nullptr);
}

ClientSocket* ClientSocket::PrimaryInstance()
{
    QMutexLocker lock(&theInstancesMutex);
    const auto found = theInstances.find(QString());
    return found == theInstances.end() ? nullptr : found->second;
}

void ClientSocket::SetConnectionWatcher(const QString& target, QObject* watcher)
{
    theConnectionWatchers[target] = watcher;
}

void ClientSocket::SetAutologinAs(const QString& name)
{
    theAutoLoginAs = name;
}

void EVKAutoLoginAs(const QString& name)
{
    ClientSocket::SetAutologinAs(name);
}

bool ClientSocket::IsConnected(const QString& target)
{
    QMutexLocker lock(&theInstancesMutex);
    const auto found = theConnectedTargets.find(target);
    return found != theConnectedTargets.end() && found->second;
}

QString ClientSocket::AttemptText() const
{
    return theTriedHost + QStringLiteral(" port ") + QString::number(theTriedPort) + QStringLiteral(": ");
}

QString ClientSocket::ConnectFailure(const QString& target)
{
    QMutexLocker lock(&theInstancesMutex);
    const auto found = theConnectFailures.find(target);
    return found == theConnectFailures.end() ? QString() : found->second;
}

void ClientSocket::AbortCommand()
{
    {
        QMutexLocker lock(&theMutex);
        const ControlPtr control = LockedFindControl(EVKNODE());
        if (!control)
            return;
        control->theAbortPending = true;
    }
    PostNextSendEvent(false);
}

QString ClientSocket::GetPwd(const QString&) const
{
    return thePassword;
}

QString ClientSocket::GetSocketType() const
{
    return QStringLiteral("ClientSocket");
}

void ClientSocket::DoSigFileProgress(const QString& fileName, qint64 received, qint64 size, int fileIndex, int fileCount)
{
    emit evkSigFileProgress(fileName, received, size, fileIndex, fileCount);
}

void ClientSocket::DoSigCompressProgress(qint64 done, qint64 total)
{
    emit evkSigCompressProgress(done, total);
}

void ClientSocket::PostNextSendEvent(bool delayed)
{
    if (!delayed) {
        QCoreApplication::postEvent(this, new QEvent(kNextSendEventType));
        return;
    }
    theTimedSendPending = true;
    QTimer::singleShot(theAckTimeoutSecs * 500, this, &ClientSocket::OnNextSendEventTimed);
}

bool ClientSocket::event(QEvent* event)
{
    return CommonSocket::event(event) || QTcpSocket::event(event);
}

QObject* ClientSocket::SocketObject()
{
    return this;
}

QString ClientSocket::TargetName() const
{
    return theServer;
}

void ClientSocket::OnOwningThreadReady()
{
    theOneSecTimer = new QTimer;
    connect(theOneSecTimer, &QTimer::timeout, this, &ClientSocket::On1SecTimer);
    // A client writes no keep-alive bytes: this timer is never started.
    theKeepAliveTimer = new QTimer;
    theOneSecTimer->start(1000);
    OnTryConnection();
}

void ClientSocket::OnTryConnection()
{
    int port = ConfiguredServerPort();
    QString host = EVKSettings::GetSetting(QStringLiteral("server"), QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    if (!theServer.isEmpty())
        host = theServer;
    if (theTestPort != 0) {
        host = theTestHost;
        port = theTestPort;
    }
    EVKLog(EVKLog::Dbg) << "ClientSocket::OnTryConnection host " << host << " port " << port;
    theTriedHost = host;
    theTriedPort = port;
    {
        // A first attempt that hangs still tells where it went; a retry keeps the last reason.
        QMutexLocker lock(&theInstancesMutex);
        if (!theConnectedTargets[theServer] && theConnectFailures.count(theServer) == 0)
            theConnectFailures[theServer] = AttemptText() + QStringLiteral("no answer yet");
    }
    connectToHost(host, quint16(port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void ClientSocket::OnStateChanged(QAbstractSocket::SocketState state)
{
    EVKLog(EVKLog::Dbg) << "ClientSocket::OnStateChanged " << FormatSocketState(state);
    if (state == QAbstractSocket::ConnectedState) {
        theFailureCount = 0;
        DoCommonConnect(this, false);
        DoKeepAlive(this);
        return;
    }
    if (state != QAbstractSocket::UnconnectedState)
        return;
    const QString failure = AttemptText() + errorString();
    {
        QMutexLocker lock(&theInstancesMutex);
        theConnectFailures[theServer] = failure;
    }
    if (theFailureCount == 0) {
        // Once an outage: the retries that follow go to the same place.
        EVKLog(EVKLog::Err) << "ClientSocket: no connection to " << failure;
        emit ConnectStateChange(false);
    }
    const int previous = theFailureCount++;
    QTimer::singleShot(previous <= theShortRetries ? theShortRetryMs : theLongRetryMs, this, &ClientSocket::OnTryConnection);
    DoCommonDisconnect(this);
    SetConnected(false);
}

void ClientSocket::OnConnectionAcked()
{
    DoClientConnected();
    emit ConnectStateChange(true);
}

void ClientSocket::DoClientConnected()
{
    SetConnected(true);
    if (theAutoLoginAs.isEmpty())
        return;
    DoLogin();
    QObject* secondary = EVKGetMainObject2();
    if (!secondary || theAutoLoginAs != QLatin1String("<WINDOWS>"))
        return;
    std::vector<QString> args = AutoLoginArguments();
    EVKArgs::RemoveNamed(args, {QStringLiteral("usersamname"), QStringLiteral("username"), QStringLiteral("clienttime")});
    EVKArgs::MakeArg(args, QStringLiteral("usersamname"), QStringLiteral("OSX\\") + theSecondaryTestAccount);
    EVKArgs::MakeArg(args, QStringLiteral("username"), theSecondaryTestAccount);
    EVKArgs::MakeArg(args, QStringLiteral("clienttime"), QDateTime::currentDateTime().addSecs(7200).toString(Qt::ISODate));
    EVKClientPart::Instance().LogIn(secondary, args);
}

void ClientSocket::DoLogin()
{
    if (theAutoLoginAs != QLatin1String("<WINDOWS>"))
        return;
    EVKClientPart::Instance().LogIn(EVKGetMainObject1(), AutoLoginArguments());
}

// Only the default target is the client's connected state; every target has its own flag.
void ClientSocket::SetConnected(bool connected)
{
    {
        QMutexLocker lock(&theInstancesMutex);
        theConnectedTargets[theServer] = connected;
        if (connected)
            theConnectFailures.erase(theServer);
    }
    if (!theServer.isEmpty())
        return;
    QObject* const mains[] = {EVKGetMainObject1(), EVKGetMainObject2()};
    bool any = false;
    for (QObject* main : mains) {
        if (main) {
            EVKClientPart::Instance().SetStatusConnected(main, connected);
            any = true;
        }
    }
    if (!any)
        EVKClientPart::Instance().SetStatusConnected(nullptr, connected);
}

void ClientSocket::OnReadyRead()
{
    DoCommonReadyRead(this);
}

void ClientSocket::OnNextSendEventTimed()
{
    CommonSocket::OnNextSendEventTimed();
}

void ClientSocket::On1SecTimer()
{
    Do1SecTimer();
}

void ClientSocket::OnKeptAliveTimeout()
{
    if (state() != QAbstractSocket::ConnectedState)
        return;
    EVKLog(EVKLog::Dbg) << "ClientSocket: the server stayed silent; disconnecting";
    disconnectFromHost();
}

std::vector<QString> ClientSocket::AutoLoginArguments()
{
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("mode"), QStringLiteral("login"));
    EVKArgs::MakeArg(args, QStringLiteral("usersamname"), EVKGetUserSamCompatibleName());
    EVKArgs::MakeArg(args, QStringLiteral("username"), EVKGetUserName());
    EVKArgs::MakeArg(args, QStringLiteral("build_number"),
                     EVKArgs::NamedArg(EVKGetAboutInfo(), QStringLiteral("build_number"), true));
    EVKArgs::MakeArg(args, QStringLiteral("clienttime"), QDateTime::currentDateTime().toString(Qt::ISODate));
    EVKArgs::MakeBoolArg(args, QStringLiteral("autologinas"), true);
    EVKArgs::MakeArg(args, QStringLiteral("modulename"), EVKSettings::GetApplicationBaseName());
    EVKArgs::MakeArg(args, QStringLiteral("pid"), QString::number(QCoreApplication::applicationPid()));
    EVKArgs::MakeArg(args, QStringLiteral("password"), EVKAutoLoginPassword(theAutoLoginAs));
    return args;
}

void SplitPath(const QString& path, QString& folder, QString& name)
{
    auto lastSeparator = [](const QString& text) {
        return qMax(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    };
    QString text = path;
    int separator = lastSeparator(text);
    if (separator >= 0 && separator == text.size() - 1) {
        text.chop(1);
        separator = lastSeparator(text);
    }
    folder = separator >= 0 ? text.left(separator + 1) : QString();
    name = separator >= 0 ? text.mid(separator + 1) : text;
}

QString TransferName(const QString& target)
{
    QString folder;
    QString name;
    SplitPath(target, folder, name);
    const int hash = name.lastIndexOf(QLatin1Char('#'));
    return hash >= 0 ? name.left(hash) : name;
}

QString FormatSocketState(QAbstractSocket::SocketState state)
{
    static const char* const names[] = {"UnconnectedState", "HostLookupState", "ConnectingState", "ConnectedState",
                                        "BoundState",       "ListeningState",  "ClosingState"};
    const int index = int(state);
    return index >= 0 && index < 7 ? QString::fromLatin1(names[index]) : QStringLiteral("???");
}
