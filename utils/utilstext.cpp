#include "utils/utilscommands.h"

#include "vornapi.h"

bool WordCountIs(const Words& words, int count)
{
    if (words.size() == count)
        return true;
    Usage();
    return false;
}

int DecimalOf(const QByteArray& word)
{
    return word.toInt(nullptr, 10);
}

QByteArray HandleText(unsigned char handle)
{
    return QByteArray::number(handle).rightJustified(2, ' ');
}

QString TextOf(const QByteArray& word)
{
    return QString::fromLocal8Bit(word);
}

QByteArray Local(const QString& text)
{
    return text.toLocal8Bit();
}
