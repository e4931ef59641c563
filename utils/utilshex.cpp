#include "utils/utilscommands.h"
#include "utils/utilsoutput.h"

#include <cctype>

QByteArray HexDataIn(const QByteArray& text)
{
    if (text.size() % 2 != 0) {
        ErrLine("Data format error");
        return QByteArray();
    }
    QByteArray bytes;
    for (int i = 0; i < text.size(); i += 2) {
        const QByteArray pair = text.mid(i, 2);
        if (!std::isxdigit(uchar(pair.at(0))) || !std::isxdigit(uchar(pair.at(1)))) {
            Usage();
            return QByteArray();
        }
        bytes.append(char(pair.toInt(nullptr, 16)));
    }
    return bytes;
}

void HexDataOut(const unsigned char* bytes, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(bytes[i], 16).toUpper().rightJustified(2, '0') + ' ';
    OutLine(text);
}
