/*
 * Answers questions about layouts, key texts and key state from a keymap held in memory and from
 * live requests to the X server. A query locks theMutex and calls keyboard(), which drops a lost
 * connection, opens a new one where there is none and takes in announced keymap changes. The
 * Keyboard it returns may be used only while that lock is held. A layout's name is its id, and its
 * position in layouts() serves both as the server's group number and as libxkbcommon's layout
 * index, so that order must be kept.
 */
#include "platform/x11/xkbinputsources.h"

#include "platform/mackeytable.h"
#include "platform/x11/modifiermasks.h"
#include "platform/x11/xconnection.h"

#include <QLoggingCategory>

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace {
Q_LOGGING_CATEGORY(lcInputSources, "vorn.platform.inputsources", QtWarningMsg)

bool isKeypadKeysym(quint32 keysym)
{
    // Decides whether translateKey reads the key with Num Lock on.
    return keysym >= XK_KP_Space && keysym <= XK_KP_9;
}

// Key texts are characters: the control codes of Return, Tab, Escape or Delete are no text.
QString printable(const QString& text)
{
    // One control character empties the whole text: "\r" gives an empty string, while "a" comes
    // back unchanged.
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QString();
    }
    return text;
}
}

// One connection together with the keymap read from it and the modifier masks that belong to that
// keymap. It has no lock of its own and relies on the owner's theMutex. A Keyboard that open()
// returned has a keymap for as long as it lives.
class XkbInputSources::Keyboard
{
public:
    static std::unique_ptr<Keyboard> open(const QByteArray& name, QString* reason)
    {
        std::unique_ptr<XConnection> x = XConnection::open(name, reason);
        if (!x)
            return nullptr;
        // The event variable receives the one event type under which XKB notices arrive on this
        // connection; takeChanges compares against it.
        int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (!XkbQueryExtension(x->display(), &opcode, &event, &error, &major, &minor)) {
            *reason = QStringLiteral("the X server %1 has no XKB").arg(QString::fromLocal8Bit(x->name()));
            return nullptr;
        }
        std::unique_ptr<Keyboard> keyboard(new Keyboard(std::move(x), event));
        if (!keyboard->rebuild()) {
            *reason = QStringLiteral("the X server's keymap cannot be read");
            return nullptr;
        }
        // Followed through its notices rather than read at every call.
        XkbSelectEvents(keyboard->display(), XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                        XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
        return keyboard;
    }

    ~Keyboard()
    {
        // Both calls accept null, which they get when open() gives up early. The connection closes
        // after this body, when theX is destroyed.
        xkb_keymap_unref(theKeymap);
        xkb_context_unref(theContext);
    }

    bool alive() const { return theX->alive(); }
    Display* display() const { return theX->display(); }

    // Takes in keymap changes that the server announced.
    void takeChanges()
    {
        // Empties the event queue without blocking and rebuilds at most once, however many notices
        // had gathered.
        bool changed = false;
        while (theX->alive() && XPending(display()) > 0) {
            XEvent event;
            XNextEvent(display(), &event);
            // Xlib keeps key tables of its own, apart from theKeymap, and XKeysymToKeycode looks
            // keys up there.
            if (event.type == MappingNotify)
                XRefreshKeyboardMapping(&event.xmapping);
            changed = changed || event.type == theXkbEvent || event.type == MappingNotify;
        }
        if (changed && !rebuild())
            qCWarning(lcInputSources, "The new keymap cannot be read; the old one stays in use");
    }

    QStringList layouts() const
    {
        QStringList names;
        const xkb_layout_index_t count = xkb_keymap_num_layouts(theKeymap);
        for (xkb_layout_index_t i = 0; i < count; ++i) {
            // A layout without a name gets an id from its position: index 1 becomes "Layout 2".
            // Skipping it instead would shift the index of every layout after it.
            const char* name = xkb_keymap_layout_get_name(theKeymap, i);
            names << (name ? QString::fromUtf8(name) : QStringLiteral("Layout %1").arg(i + 1));
        }
        return names;
    }

    int current()
    {
        XkbStateRec state{};
        // The effective group is asked of the server at each call. Callers must expect -1 when the
        // request fails.
        if (XkbGetState(display(), XkbUseCoreKbd, &state) != Success)
            return -1;
        return state.group;
    }

    // The key that carries the keysym in the layout: at its first level where there is one.
    xkb_keycode_t keyOf(quint32 keysym, xkb_layout_index_t layout) const
    {
        // The first key with the keysym at level 0 wins at once; a hit on a higher level is kept
        // only as a fallback. In a French layout, where the digit 1 needs Shift, no key has it at
        // level 0, so the fallback is returned.
        xkb_keycode_t found = XKB_KEYCODE_INVALID;
        for (xkb_keycode_t key = xkb_keymap_min_keycode(theKeymap); key <= xkb_keymap_max_keycode(theKeymap); ++key) {
            if (layout >= xkb_keymap_num_layouts_for_key(theKeymap, key))
                continue;
            const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(theKeymap, key, layout);
            for (xkb_level_index_t level = 0; level < levels; ++level) {
                const xkb_keysym_t* syms = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(theKeymap, key, layout, level, &syms);
                for (int i = 0; i < count; ++i) {
                    if (syms[i] != keysym)
                        continue;
                    if (level == 0)
                        return key;
                    if (found == XKB_KEYCODE_INVALID)
                        found = key;
                }
            }
        }
        return found;
    }

    QString text(xkb_keycode_t key, xkb_layout_index_t layout, bool shift, bool option, bool keypad) const
    {
        // A modifier that the keymap lacks has mask 0, so asking for it changes nothing.
        xkb_mod_mask_t mods = 0;
        if (shift)
            mods |= theShift;
        if (option)
            mods |= theLevel3;
        if (keypad)
            mods |= theNumLock; // the keypad's digits, as on a Mac
        // A fresh state knows only what is set here, so the text does not depend on the keys the
        // user holds or on Caps Lock.
        xkb_state* state = xkb_state_new(theKeymap);
        if (!state)
            return QString();
        // The modifiers go in as held down and the layout as locked.
        xkb_state_update_mask(state, mods, 0, 0, 0, 0, layout);
        char utf8[32] = {};
        xkb_state_key_get_utf8(state, key, utf8, sizeof utf8);
        xkb_state_unref(state);
        return printable(QString::fromUtf8(utf8));
    }

    quint32 unshifted(xkb_keycode_t key, xkb_layout_index_t layout) const
    {
        // A key may have fewer layouts than the keymap. With one layout on the key and index 2
        // asked for, the key's layout 0 is read instead.
        const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(theKeymap, key);
        if (layouts == 0)
            return 0;
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(theKeymap, key, layout < layouts ? layout : 0, 0, &syms);
        return count > 0 ? syms[0] : 0;
    }

private:
    Keyboard(std::unique_ptr<XConnection> x, int xkbEvent)
        : theX(std::move(x))
        , theXkbEvent(xkbEvent)
        , theContext(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
    {
    }

    // The real modifier of the keymap that the key carrying the keysym sets.
    xkb_mod_mask_t realModifierOf(const ModifierMasks& masks, xkb_keymap* keymap, quint32 keysym) const
    {
        // The order is that of the bits in X's modifier mask. A mask of 0x10 matches at i = 4, so
        // "Mod2" is looked up in the keymap for its own bit. A mask with no bit or with several
        // matches nothing and gives 0.
        static const char* const kNames[] = {"Shift", "Lock", "Control", "Mod1", "Mod2", "Mod3", "Mod4", "Mod5"};
        const unsigned bit = masks.maskOfKey(XKeysymToKeycode(display(), KeySym(keysym)));
        for (int i = 0; i < 8; ++i) {
            if (bit == (1u << i)) {
                const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, kNames[i]);
                return index == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t(1) << index;
            }
        }
        return 0;
    }

    // Everything that can fail comes before the first change to the masks or theKeymap, so a
    // failed rebuild leaves the old keymap and its masks working together.
    bool rebuild()
    {
        xcb_connection_t* xcb = XGetXCBConnection(display());
        if (!theContext || !xcb)
            return false;
        // The XCB side of the connection is set up once; later rebuilds reuse it.
        if (!theSetUp) {
            if (!xkb_x11_setup_xkb_extension(xcb, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                             XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
                return false;
            theSetUp = true;
        }
        const int32_t device = xkb_x11_get_core_keyboard_device_id(xcb);
        if (device < 0)
            return false;
        xkb_keymap* keymap = xkb_x11_keymap_new_from_device(theContext, xcb, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (!keymap)
            return false;
        const ModifierMasks masks = ModifierMasks::read(display());
        const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
        theShift = shift == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t(1) << shift;
        // The new keymap is passed along because theKeymap is still the old one here, and modifier
        // indexes belong to the keymap they were read from.
        theLevel3 = realModifierOf(masks, keymap, XK_ISO_Level3_Shift);
        theNumLock = realModifierOf(masks, keymap, XK_Num_Lock);
        xkb_keymap_unref(theKeymap);
        theKeymap = keymap;
        return true;
    }

    std::unique_ptr<XConnection> theX;
    const int theXkbEvent;
    xkb_context* theContext;
    // Null until the first rebuild succeeds.
    xkb_keymap* theKeymap = nullptr;
    bool theSetUp = false;
    // These masks use the modifier bits of theKeymap and are renewed with it.
    xkb_mod_mask_t theShift = 0;
    xkb_mod_mask_t theLevel3 = 0;
    xkb_mod_mask_t theNumLock = 0;
};

XkbInputSources::XkbInputSources(const QByteArray& display)
    : theDisplayName(display)
{
}

// Defined here because destroying theKeyboard needs the complete Keyboard class, which the header
// only declares.
XkbInputSources::~XkbInputSources() = default;

// The caller must hold theMutex. The pointer is good until the next call, which may replace the
// object. The server can also go away during takeChanges, so a non-null result does not promise a
// live connection.
XkbInputSources::Keyboard* XkbInputSources::keyboard() const
{
    if (theKeyboard && !theKeyboard->alive()) {
        qCWarning(lcInputSources, "The X server went away: no keyboard until it is back");
        theFailureLogged = true;
        theKeyboard.reset();
    }
    if (!theKeyboard) {
        QString reason;
        theKeyboard = Keyboard::open(theDisplayName, &reason);
        if (!theKeyboard && !theFailureLogged)
            qCWarning(lcInputSources, "No keyboard layouts: %s", qPrintable(reason));
        // A success clears the flag, so the next failure is logged again.
        theFailureLogged = !theKeyboard;
    }
    if (theKeyboard)
        theKeyboard->takeChanges();
    return theKeyboard.get();
}

QStringList XkbInputSources::enabledSources(const QString& sourceId) const
{
    if (sourceId == QLatin1String(kKeyboardViewer))
        return KeyboardViewerSources::enabledSources(sourceId);
    QMutexLocker lock(&theMutex);
    Keyboard* keyboard = this->keyboard();
    return keyboard && keyboard->layouts().contains(sourceId) ? QStringList{sourceId} : QStringList();
}

bool XkbInputSources::select(const QString& sourceId)
{
    if (sourceId == QLatin1String(kKeyboardViewer))
        return KeyboardViewerSources::select(sourceId);
    QMutexLocker lock(&theMutex);
    Keyboard* keyboard = this->keyboard();
    const int layout = keyboard ? int(keyboard->layouts().indexOf(sourceId)) : -1;
    if (layout < 0)
        return false;
    // XkbLockGroup only queues the request; XSync sends it and waits, and alive() tells whether
    // the server was still there. The third name in layouts() locks group 2.
    return XkbLockGroup(keyboard->display(), XkbUseCoreKbd, unsigned(layout)) && XSync(keyboard->display(), False)
        && keyboard->alive();
}

QString XkbInputSources::currentKeyboardLayout() const
{
    QMutexLocker lock(&theMutex);
    Keyboard* keyboard = this->keyboard();
    if (!keyboard)
        return QString();
    // When current() gives -1, value() returns an empty string rather than reading out of range.
    return keyboard->layouts().value(keyboard->current());
}

QString XkbInputSources::currentAsciiCapableKeyboardLayout() const
{
    const QString current = currentKeyboardLayout();
    QStringList layouts;
    {
        // The lock is confined to this block because currentKeyboardLayout and translateKey take
        // theMutex themselves, and locking it twice on one thread would deadlock.
        QMutexLocker lock(&theMutex);
        if (Keyboard* keyboard = this->keyboard())
            layouts = keyboard->layouts();
    }
    // Moves the current layout to the front so that it is tried first, and not a second time
    // later. An empty name, from an unknown current layout, is skipped in the loop.
    layouts.removeAll(current);
    layouts.prepend(current);
    for (const QString& layout : qAsConst(layouts)) {
        // A layout with no key for this code's keysym gives an empty text and is passed over.
        if (!layout.isEmpty() && translateKey(layout, 0, false, false) == QLatin1String("a"))
            return layout;
    }
    return QString();
}

bool XkbInputSources::hasKeyLayoutData(const QString& layout) const
{
    QMutexLocker lock(&theMutex);
    Keyboard* keyboard = this->keyboard();
    return keyboard && keyboard->layouts().contains(layout);
}

QString XkbInputSources::translateKey(const QString& layout, quint16 keyCode, bool shift, bool option) const
{
    const quint32 keysym = MacKeyTable::keysym(keyCode);
    QMutexLocker lock(&theMutex);
    Keyboard* keyboard = this->keyboard();
    const int index = keyboard ? int(keyboard->layouts().indexOf(layout)) : -1;
    if (index < 0 || keysym == 0)
        return QString();
    // The key is looked up in this very layout, so one key code can lead to different physical
    // keys in two layouts.
    const xkb_keycode_t key = keyboard->keyOf(keysym, xkb_layout_index_t(index));
    if (key == XKB_KEYCODE_INVALID)
        return QString();
    return keyboard->text(key, xkb_layout_index_t(index), shift, option, isKeypadKeysym(keysym));
}

quint64 XkbInputSources::currentModifierFlags() const
{
    QMutexLocker lock(&theMutex);
    Keyboard* keyboard = this->keyboard();
    if (!keyboard)
        return 0;
    Display* display = keyboard->display();
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // The modifier state comes with the answer about the pointer; the position and the windows are
    // not used.
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask))
        return 0;
    return ModifierMasks::read(display).flagsOf(mask);
}

bool XkbInputSources::isKeyDown(quint16 keyCode) const
{
    const quint32 keysym = MacKeyTable::keysym(keyCode);
    QMutexLocker lock(&theMutex);
    Keyboard* keyboard = this->keyboard();
    if (!keyboard || keysym == 0)
        return false;
    const KeyCode code = XKeysymToKeycode(keyboard->display(), KeySym(keysym));
    if (code == 0)
        return false;
    char keys[32] = {};
    XQueryKeymap(keyboard->display(), keys);
    // The server's answer has one bit for each keycode: code 38 is byte 4, bit 6. If the
    // connection broke during the request, the key counts as up.
    return keyboard->alive() && (keys[code / 8] & (1 << (code % 8)));
}

quint32 XkbInputSources::unshiftedKeysym(quint32 nativeScanCode) const
{
    QMutexLocker lock(&theMutex);
    Keyboard* keyboard = this->keyboard();
    // The scan code is already an X keycode, which lies between 8 and 255, so it does not go
    // through MacKeyTable.
    if (!keyboard || nativeScanCode < 8 || nativeScanCode > 255)
        return 0;
    const int layout = keyboard->current();
    // An unknown current group falls back to the first layout.
    return keyboard->unshifted(nativeScanCode, layout < 0 ? 0 : xkb_layout_index_t(layout));
}
