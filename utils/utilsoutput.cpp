#include "utils/utilsoutput.h"

#include "vornapi.h"

#include <cstdio>

namespace {
void Write(std::FILE* stream, const QByteArray& text, bool endLine)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stream);
    if (endLine) {
        std::fputc('\n', stream);
        std::fflush(stream);
    }
}
}

void Out(const QByteArray& text)
{
    Write(stdout, text, false);
}

void OutLine(const QByteArray& text)
{
    Write(stdout, text, true);
}

void Err(const QByteArray& text)
{
    Write(stderr, text, false);
}

void ErrLine(const QByteArray& text)
{
    Write(stderr, text, true);
}

void PrintLastError()
{
    char buffer[1024] = {};
    HXApiGetLastError(buffer, sizeof buffer);
    ErrLine(QByteArray(buffer));
}

int Failed(const QByteArray& message)
{
    ErrLine(message);
    return kStatusFailed;
}

int FailedWithLastError()
{
    PrintLastError();
    return kStatusFailed;
}
