#pragma once

// The setting names that C++ source reads: every call of a settings getter whose name argument
// the source itself shows. A name argument is followed through string literals, named constants
// ("kName = ..."), ".arg" and "+" parts, a local variable's initialiser, an element of a constant
// array and the variable of a loop over literals or over such an array. A part the source does
// not show (a number, another variable) is kUnknownPart; a name whose first part is unknown is no
// read of a name (a wrapper handing its own parameter on, for one).

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

struct SettingRead
{
    QString name;
    int line = 0;
};

class SettingReadScan
{
public:
    static const QString kUnknownPart;

    // A getter: the callee as written (a qualified or member name such as "read.Text" is matched
    // whole), its number of arguments, which one is the name, and what it puts around the name.
    // A subscript getter is matched as "callee[name]" where the subscript is no assignment target.
    struct Getter
    {
        const char* callee;
        int arguments;
        int nameArgument;
        const char* prefix = "";
        const char* suffix = "";
        bool subscript = false;
    };

    explicit SettingReadScan(std::vector<Getter> getters);

    // Takes the named constants and constant arrays of one file, for every file's reads; a name
    // defined in several files counts only in those files.
    void addConstants(const QString& file, const QString& source);
    QList<SettingRead> reads(const QString& file, const QString& source) const;

private:
    struct Constants
    {
        QMap<QString, QString> texts;
        QMap<QString, QStringList> arrays;
    };
    QStringList resolve(const QString& expression, const QString& file, const QString& code, int at, int depth) const;
    QStringList resolveTerm(const QString& term, const QString& file, const QString& code, int at, int depth) const;
    QStringList resolveIdentifier(const QString& name, const QString& file, const QString& code, int at, int depth) const;
    QStringList constantArray(const QString& name, const QString& file) const;
    void readsOf(const Getter& getter, const QString& file, const QString& code, QList<SettingRead>& found) const;

    std::vector<Getter> theGetters;
    QMap<QString, Constants> theFiles;
};
