#include "api/apitext.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

QString FromC(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

void CopyOut(const QString& text, char* buffer, int length)
{
    if (!buffer || length < 1)
        return;
    const QByteArray bytes = text.toLatin1();
    const size_t copied = std::min(size_t(bytes.size()), size_t(length) - 1);
    std::memcpy(buffer, bytes.constData(), copied);
    std::memset(buffer + copied, 0, size_t(length) - copied);
}
