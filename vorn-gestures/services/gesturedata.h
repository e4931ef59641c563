#pragma once

// The built-in gesture vocabulary: every gesture with its display name, default action, option
// defaults and action menu; every action with its display name, its need of Accessibility and
// its option forms; the default of every gesture preference. One JSON document per macOS
// generation, compiled in as a resource. Names compare exactly; a lookup that misses logs a
// debug warning and gives the empty text, false, the empty list or an invalid variant.

#include <QStringList>
#include <QVariant>

class GestureData
{
public:
    // The resource path of the document for a macOS minor version; empty below 6.
    static QString resourcePath(int minorVersion);

    // Reads the document of the minor version (or a text); false with fatalError() set when it
    // cannot be read, parsed, or lacks "gestures", "actions" or "defaults".
    bool load(int minorVersion);
    bool loadText(const QString& text);
    QString fatalError() const { return theFatalError; }

    QStringList gestureNames() const;
    QStringList defaultPreferenceNames() const;
    QString gestureDisplayName(const QString& gesture) const;  // "<None>" for the empty name
    QString actionDisplayName(const QString& action) const;    // "<None>" for the empty name
    bool actionRequiresAccessibility(const QString& action) const;
    QString defaultGestureAction(const QString& gesture) const;
    QStringList actionMenuItems(const QString& gesture) const; // "---" entries are separators
    bool gestureAllowsAction(const QString& gesture, const QString& action) const;
    // The form of the action on the gesture, else its "#default" form, else empty.
    QString actionFormFileName(const QString& gesture, const QString& action) const;
    QVariant defaultGesturePreference(const QString& name) const;
    // The gesture's option default, else the option's built-in one; invalid for neither, with a
    // debug warning unless quiet.
    QVariant defaultActionOptionValue(const QString& gesture, const QString& option, bool quiet = false) const;

    // The process's document: loaded once (safe under concurrent first use) for the system's minor
    // version; its fatal error goes to displayFatalErrorAndQuit, and lookups afterwards find nothing.
    static const GestureData& shared();

private:
    bool fail(const QString& text);
    QVariantMap member(const char* group, const QString& name) const;

    QVariantMap theDocument;
    QString theFatalError;
};

// The 22 action option names, in the fixed order of profile files.
const QStringList& actionOptionNames();
// The default of the option "reposition cursor" under an action (a boolean variant).
QVariant defaultRepositionCursor(const QString& action);

// The lookups of the process's document (GestureData::shared()).
void loadGestureData();
QStringList gestureNames();
QStringList defaultPreferenceNames();
QString gestureDisplayName(const QString& gesture);
QString actionDisplayName(const QString& action);
bool actionRequiresAccessibility(const QString& action);
QString defaultGestureAction(const QString& gesture);
QStringList actionMenuItems(const QString& gesture);
bool gestureAllowsAction(const QString& gesture, const QString& action);
QString actionFormFileName(const QString& gesture, const QString& action);
QVariant defaultGesturePreference(const char* name);
QVariant defaultActionOptionValue(const QString& gesture, const QString& option, bool quiet = false);
