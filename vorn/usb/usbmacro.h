#pragma once

// The two macro languages a USB controller is driven with, parsed into the transfers they ask
// for. Text macros are the per-controller settings "usb.macro.<name>": one transfer a line of
// key=value words ("recipient=interface type=class direction=out request=09 value=0302
// data=aabbcc"), a line "once" that holds the rest back for a minute, and "//" comments to the
// end of a line. Legacy macros come from API clients: "[USB type=CLASS_INTERFACE flags=1 req=01
// val=0344 idx=0000 len=03FF]<hex words>[END]".

#include <QByteArray>
#include <QList>
#include <QString>

// One transfer of a macro: a control transfer on endpoint 0, or an interrupt transfer on
// endpoint when it is not 0.
struct UsbMacroTransfer
{
    quint8 requestType = 0;
    quint8 request = 0;
    int endpoint = 0;
    quint16 value = 0;
    quint16 index = 0;
    int length = 0;
    QByteArray data;
};

class UsbTextMacro
{
public:
    struct Line
    {
        bool once = false;
        // Nothing to send: the line holds only a comment.
        bool comment = false;
        // Words that are not key=value or whose key is unknown; the line is still sent.
        int syntaxErrors = 0;
        UsbMacroTransfer transfer;
    };

    static QList<Line> Parse(const QString& text);
};

class UsbLegacyMacro
{
public:
    // False, with the reason, for a macro that must not be sent: a type that names no request
    // kind and recipient (or an endpoint), or more than 65535 data bytes. A leading "[HEX]" is
    // skipped; "vendor_" types make vendor requests and idx sets wIndex; "ep=<n>" stands for
    // "type=ep<n>" and is refused beside a type of another kind.
    static bool Parse(const QString& macro, UsbMacroTransfer& transfer, QString& error);
};
