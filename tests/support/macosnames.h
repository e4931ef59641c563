#pragma once

// The names of macOS features, programs, keys and places that the Linux build does not have, as a
// test finds them in the texts a user reads.

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace showntexts {

// The names, and the pointer into documentation that did not say it.
inline const QList<QRegularExpression>& macOSNames()
{
    static const QList<QRegularExpression> names = [] {
        QList<QRegularExpression> list;
        for (const char* pattern :
             {"Mission Control", "Launchpad", "Dashboard", "Notification Cent(er|re)", "full-screen apps", "[Dd]ictionary",
              "Keyboard Viewer", "Accessibility Keyboard", "\\bmacOS\\b", "\\bMac\\b", "OS X", "\\bKeyUp\\b", "\\biOS\\b",
              "Safari", "\\bMaps\\b", "\\bCommand\\b", "\\bOption\\b", "⌘", "Applications folder", "\\.app\\b",
              "\\bFinder\\b", "\\bDock\\b", "[Mm]enu bar", "System Preferences", "Expos[eé]", "\\bSpaces\\b",
              "Consult the VORN Gestures documentation"})
            list << QRegularExpression(QString::fromUtf8(pattern));
        return list;
    }();
    return names;
}

// The texts that name one of them, each with the name found; a text many widgets show (an action
// in every gesture's list) once. A text may begin with the name of what shows it ("name: text").
inline QStringList macOSNamesIn(const QStringList& texts)
{
    QStringList found;
    QSet<QString> seen;
    for (const QString& text : texts) {
        const QString shown = text.mid(text.indexOf(QLatin1String(": ")));
        if (seen.contains(shown))
            continue;
        seen.insert(shown);
        for (const QRegularExpression& name : macOSNames()) {
            const QRegularExpressionMatch match = name.match(text);
            if (match.hasMatch())
                found << QStringLiteral("%1  [%2]").arg(text, match.captured());
        }
    }
    return found;
}

} // namespace showntexts
