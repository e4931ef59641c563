#include "vorn/rs232thread.h"

#include "vorn/dataevent.h"
#include "vorn/datasource.h"
#include "vorn/seriallines.h"

#include "evk/evkcommon/evkfileutils.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/tsanannotations.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QStringList>

namespace {
const int kByteWrittenWaitMs = 500;
}

RS232Thread::RS232Thread(const std::map<QString, QString>& settings, const QString& controllerId)
    : settings(settings)
    , controllerId(controllerId)
{
    // started() comes from the new thread, so OnStarted runs queued on the creator's loop.
    connect(this, &QThread::started, this, &RS232Thread::OnStarted);
    connect(this, &RS232Thread::sigReady, this, &RS232Thread::OnReady);
}

RS232Thread::~RS232Thread()
{
    // Its owner has waited for the thread, whose end (OnQuit) this follows.
    EVK_HAPPENS_AFTER(this);
    delete port;
}

QString RS232Thread::Setting(const char* name) const
{
    const auto found = settings.find(QLatin1String(name));
    return found == settings.end() ? QString() : found->second;
}

bool RS232Thread::InitialLine(const char* name) const
{
    const QString value = Setting(name);
    return value.isEmpty() || value.toInt() != 0;
}

void RS232Thread::OnStarted()
{
    moveToThread(this);
    connect(this, &RS232Thread::sigTerminate, this, &RS232Thread::OnQuit);
    // The object lives on the serial thread now: OnReady runs there.
    emit sigReady();
}

void RS232Thread::OnReady()
{
    portName = Setting("rs232.port");
    // Only a serial line is opened; anything else leaves the connection without a port.
    QString refusal;
    const SerialLines::Line line = SerialLines::Find(portName, refusal);
    if (!line.IsValid()) {
        EVKLog(EVKLog::Err) << "Refusing serial port " << portName << ": " << refusal;
        readyFlag = true;
        return;
    }
    port = new QSerialPort;
    readyFlag = true;
    // Qt refuses values it does not know (0 among them); the port then keeps its defaults.
    const qint32 baud = Setting("rs232.baudrate").toInt();
    port->setBaudRate(baud);
    port->setDataBits(QSerialPort::DataBits(Setting("rs232.databits").toInt()));
    port->setParity(QSerialPort::Parity(Setting("rs232.parity").toInt()));
    port->setStopBits(QSerialPort::StopBits(Setting("rs232.stopbits").toInt()));
    // Qt opens it with O_NOCTTY: a line never becomes the daemon's controlling terminal.
    port->setPortName(line.path);

    const bool opened = port->open(QIODevice::ReadWrite);
    if (opened && !SerialLines::IsOpenLine(int(port->handle()), line)) {
        port->close();
        EVKLog(EVKLog::Err) << "Refusing serial port " << portName << ": replaced while it was opened";
    } else if (opened) {
        EVKLog(EVKLog::Dbg) << "Connection opened com port " << portName;
        const bool dtr = InitialLine("rs232.init_dtr");
        port->setDataTerminalReady(dtr);
        EVKLog(EVKLog::Dbg) << "Setting DTR " << (dtr ? "true" : "false");
        const bool rts = InitialLine("rs232.init_rts");
        port->setRequestToSend(rts);
        EVKLog(EVKLog::Dbg) << "Setting RTS " << (rts ? "true" : "false");
        const QString macro = Setting("rs232.macro");
        if (!macro.isEmpty())
            DoRS232Macro(macro);
        emit sigConnected(true);
    } else {
        EVKLog(EVKLog::Err) << "Connection failed to open com port " << portName;
    }
    connect(port, &QSerialPort::readyRead, this, &RS232Thread::OnReadyRead);
    readyFlag = true;
}

void RS232Thread::OnReadyRead()
{
    // A burst longer than one packet goes out as several, now, rather than waiting for the next
    // notification.
    while (port->bytesAvailable() > 0) {
        const QByteArray bytes = port->read(kMaxPacket);
        if (bytes.isEmpty())
            return;
        EVKLog line(EVKLog::Dbg);
        line << "Received: ";
        for (const char byte : bytes)
            line << "0x" << QString::number(quint8(byte), 16) << " ";
        auto* event = new DataEvent(controllerId, portName, QString(), bytes.constData(), bytes.size(), 0, 0);
        EVK_HAPPENS_BEFORE(event);
        QCoreApplication::postEvent(DataSource::theInstance, event);
    }
}

void RS232Thread::DoRS232Macro(const QString& aMacro)
{
    EVKLog(EVKLog::Dbg) << "DoRS232Macro \n" << aMacro;
    QString text = aMacro;
    text.remove(QLatin1Char('\r'));
    int at = 0;
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c == QLatin1Char('[')) {
            const int close = text.indexOf(QLatin1Char(']'), at);
            if (close < 0)
                return;
            RunMacroCommand(text.mid(at + 1, close - at - 1));
            at = close + 1;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\n')) {
            ++at;
        } else if (text.midRef(at, 2) == QLatin1String("//")) {
            const int newline = text.indexOf(QLatin1Char('\n'), at);
            if (newline < 0)
                return;
            at = newline + 1;
        } else {
            if (at + 2 > text.size())
                return;
            SendMacroByte(text.mid(at, 2));
            at += 2;
        }
    }
}

void RS232Thread::RunMacroCommand(const QString& command)
{
    const QStringList words = command.trimmed().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString argument = words.value(1);
    const int number = argument.toInt();
    if (words.first() == QLatin1String("dtr")) {
        EVKLog(EVKLog::Dbg) << "Setting DTR " << argument;
        port->setDataTerminalReady(number != 0);
    } else if (words.first() == QLatin1String("rts")) {
        EVKLog(EVKLog::Dbg) << "Setting RTS " << argument;
        port->setRequestToSend(number != 0);
    } else if (words.first() == QLatin1String("wait")) {
        EVKLog(EVKLog::Dbg) << "Waiting for " << argument << " ms";
        EVKSleep(number);
    }
}

void RS232Thread::SendMacroByte(const QString& pair)
{
    bool ok = false;
    const uint number = pair.toUInt(&ok, 16);
    const char value = ok ? char(number & 0xFF) : char(0);
    EVKLog(EVKLog::Dbg) << "Sending 0x" << QString::number(quint8(value), 16).rightJustified(2, QLatin1Char('0')).toUpper();
    port->write(&value, 1);
    port->waitForBytesWritten(kByteWrittenWaitMs);
}

void RS232Thread::OnSendRS232(QByteArray aData, int)
{
    if (port)
        port->write(aData);
}

void RS232Thread::OnQuit()
{
    emit sigConnected(false);
    // Closed and gone on its own thread, so none of its notifiers outlive the thread.
    if (port) {
        port->close();
        delete port;
        port = nullptr;
    }
    EVK_HAPPENS_BEFORE(this);
    quit();
}
