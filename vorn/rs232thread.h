#pragma once

// The serial transport of one RS-232 controller: a thread of its own that opens the device's
// port with its "rs232." settings, sends the start-up macro, and posts every burst of bytes
// that arrives as a DataEvent to the data source, which decodes it on the primary thread. The
// device's Connection creates it, writes through it (sigSendRS232 -> OnSendRS232) and stops it
// with sigTerminate before it waits for the thread.

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <map>

class QSerialPort;

class RS232Thread : public QThread
{
    Q_OBJECT
public:
    // settings: a copy of the device's settings cache; missing keys read as empty.
    RS232Thread(const std::map<QString, QString>& settings, const QString& controllerId);
    ~RS232Thread() override;

    // Set on the serial thread once the port object exists (whether or not it opens) or the
    // port was refused as no serial line (see SerialLines); the creator processes events until
    // then.
    std::atomic<bool> readyFlag{false};

    // Bytes of one packet posted to the data source at most.
    static constexpr int kMaxPacket = 1024;

signals:
    void sigReady();
    void sigTerminate();
    // True once the port opened; false when the thread quits.
    void sigConnected(bool connected);

public slots:
    // Writes at once; the delay is not applied.
    void OnSendRS232(QByteArray aData, int aDelayMS);
    void OnStarted();
    void OnReadyRead();
    // Hexadecimal byte pairs, "[dtr n]", "[rts n]", "[wait ms]" and "//" comments.
    void DoRS232Macro(const QString& aMacro);
    void OnReady();
    void OnQuit();

private:
    QString Setting(const char* name) const;
    // "rs232.init_dtr" and "rs232.init_rts": on unless a number other than 0 says off.
    bool InitialLine(const char* name) const;
    void SendMacroByte(const QString& pair);
    void RunMacroCommand(const QString& command);

    std::map<QString, QString> settings;
    QSerialPort* port = nullptr;
    QString portName;
    QString controllerId;
};
