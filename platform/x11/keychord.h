#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A key pressed with modifier keys held around it, as X names keys (keysyms): how a desktop's
// own shortcut is pressed. Read from the forms the desktops keep their bindings in; any text a
// form does not fully name gives an invalid chord.
struct KeyChord
{
    QList<quint32> modifiers; // the left keys: XK_Control_L, XK_Alt_L, XK_Super_L, ...
    quint32 key = 0;          // 0: no chord

    bool isValid() const { return key != 0; }
    bool operator==(const KeyChord& other) const { return modifiers == other.modifiers && key == other.key; }
    // "Super+s", for logs and tests.
    QString text() const;

    // GTK's accelerator form, as GNOME keeps its key settings: "<Super>s", "<Primary><Alt>Tab".
    static KeyChord fromGtkAccelerator(const QString& accelerator);
    // The first valid chord of a string array as `gsettings get` prints it ("['<Super>s']",
    // "@as []"); reads at most kMaxPrintedBytes.
    static KeyChord fromGsettingsArray(const QByteArray& printed);
    // Openbox's form: modifier letters and the key name joined by "-" ("A-Tab", "C-A-Left").
    static KeyChord fromOpenboxKey(const QString& key);
    // The first key of a Qt key combination (key | modifier bits) as kglobalaccel hands it:
    // Tab, Backtab, printable Latin-1 and the function keys.
    static KeyChord fromQtKey(int combination);

    static constexpr int kMaxPrintedBytes = 4096;
};
