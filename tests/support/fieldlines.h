#pragma once

// Lines of tab-separated, percent-encoded fields: how the test programs (vornprobeclient,
// vornfakeserver, apistep) and the tests that start them talk over standard input and output.

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdio>

namespace fieldlines {

inline QString encode(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

inline QString decode(const QString& field)
{
    return QUrl::fromPercentEncoding(field.toLatin1());
}

// The fields of one line (its line feed dropped), decoded.
inline QStringList fields(const QByteArray& line)
{
    QString text = QString::fromUtf8(line);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    QStringList decoded;
    for (const QString& field : text.split(QLatin1Char('\t')))
        decoded << decode(field);
    return decoded;
}

// Whole lines already encoded, each ending in a line feed, on standard output in one write, from
// any thread: a burst of lines costs one system call, not one a line.
inline void printLines(const QByteArray& lines)
{
    static QMutex theOutputMutex;
    QMutexLocker lock(&theOutputMutex);
    std::fwrite(lines.constData(), 1, size_t(lines.size()), stdout);
    std::fflush(stdout);
}

// One line of fields already encoded, on standard output, whole, from any thread.
inline void print(const QStringList& encodedFields)
{
    printLines((encodedFields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
}

// One line of plain fields, each encoded.
inline QByteArray line(const QStringList& plainFields)
{
    QStringList encoded;
    for (const QString& field : plainFields)
        encoded << encode(field);
    return (encoded.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8();
}

inline void printPlain(const QStringList& plainFields)
{
    QStringList encoded;
    for (const QString& field : plainFields)
        encoded << encode(field);
    print(encoded);
}

} // namespace fieldlines
