// Key texts of the TUIO app in the current keyboard layout: named and keypad keys, Shift and
// Option absorbed into the character or kept, shortcut texts, the reverse lookup and its cache per
// layout, modifier names and conversions.

#include "platformfakes.h"

#include "vorn-tuio/keylayout.h"

#include <QtTest>

using namespace vorntuio;

Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {
const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kCommand = Qt::ControlModifier; // the macOS meaning of Qt's bits
const Qt::KeyboardModifiers kControl = Qt::MetaModifier;
const Qt::KeyboardModifiers kOption = Qt::AltModifier;
}

class TuioKeyLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void keyTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::KeyboardModifiers>("remaining");
        QTest::newRow("Return") << 36 << kNone << "Return" << kNone;
        QTest::newRow("Esc") << 53 << kNone << "Esc" << kNone;
        QTest::newRow("Del") << 117 << kNone << "Del" << kNone;
        QTest::newRow("Backspace") << 51 << kNone << "Backspace" << kNone;
        QTest::newRow("F1") << 122 << kNone << "F1" << kNone;
        QTest::newRow("F20") << 90 << kNone << "F20" << kNone;
        QTest::newRow("named key keeps every modifier") << 36 << (kShift | kControl) << "Return" << (kShift | kControl);
        QTest::newRow("letter") << 0 << kNone << "a" << kNone;
        QTest::newRow("Shift absorbed, Control kept") << 0 << (kShift | kControl) << "A" << kControl;
        QTest::newRow("Shift on a digit") << 18 << kShift << "!" << kNone;
        QTest::newRow("Option changes nothing here") << 0 << (kOption | kCommand) << "a" << (kOption | kCommand);
        QTest::newRow("keypad digit") << 83 << kNone << "numpad1" << kNone;
        QTest::newRow("keypad digit, Shift kept") << 83 << kShift << "numpad1" << kShift;
        QTest::newRow("keypad Enter is named") << 76 << kNone << "Enter" << kNone;
        QTest::newRow("Keypad bit dropped from a character") << 0 << Qt::KeyboardModifiers(Qt::KeypadModifier) << "a"
                                                         << kNone;
    }
    void keyTexts()
    {
        QFETCH(int, code);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        QFETCH(Qt::KeyboardModifiers, remaining);
        QString gotText;
        Qt::KeyboardModifiers gotRemaining;
        keyTextForKeyCode(gotText, gotRemaining, quint16(code), modifiers);
        QCOMPARE(gotText, text);
        QCOMPARE(gotRemaining, remaining);
        if (modifiers == kNone)
            QCOMPARE(keyNameForKeyCode(quint16(code)), text);
    }

    void shortcutTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("all four") << 0 << (kCommand | kControl | kOption | kShift) << "Cmd+Ctrl+Option+Shift+a";
        QTest::newRow("none") << 0 << kNone << "a";
        QTest::newRow("keypad bit adds nothing") << 83 << Qt::KeyboardModifiers(Qt::KeypadModifier) << "numpad1";
        QTest::newRow("Command Return") << 36 << kCommand << "Cmd+Return";
    }
    void shortcutTexts()
    {
        QFETCH(int, code);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QTEST(shortcutTextForKeyCode(quint16(code), modifiers), "text");
    }

    void reverseLookup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("untyped") << QString::fromUtf8("\u00e9") << -1 << 0;
        QTest::newRow("plain letter beats its Option form") << "a" << 0 << 0;
        QTest::newRow("capital needs Shift") << "A" << 0 << int(Qt::ShiftModifier);
        QTest::newRow("Return") << "Return" << 36 << 0;
        QTest::newRow("keypad") << "numpad5" << 87 << 0;
    }
    void reverseLookup()
    {
        QFETCH(QString, text);
        int code = 0, modifiers = 99;
        keyCombinationForText(code, modifiers, text);
        QTEST(code, "code");
        QTEST(modifiers, "modifiers");
    }

    void preferredCombinations()
    {
        KeyTextMap map;
        insertPreferredKeyCombination(map, "x", {1, quint32(kShift | kOption)});
        insertPreferredKeyCombination(map, "x", {2, quint32(kOption)});
        QCOMPARE(map.value("x").keyCode, 2u); // fewer modifiers
        insertPreferredKeyCombination(map, "x", {3, quint32(kShift)});
        QCOMPARE(map.value("x").keyCode, 3u); // equal count, without Option
        insertPreferredKeyCombination(map, "x", {4, quint32(kShift)});
        QCOMPARE(map.value("x").keyCode, 3u); // the first of equals stays
        insertPreferredKeyCombination(map, "x", {5, quint32(Qt::KeypadModifier)});
        QCOMPARE(map.value("x").keyCode, 3u);
    }

    void cachesEachLayoutOnce()
    {
        FakeInputSources sources;
        ScopedPlatformFake<InputSources> guard(&sources);
        sources.layouts["com.test.first"] = {{5, "x"}};
        sources.layouts["com.test.second"] = {{7, "x"}};
        sources.current = "com.test.first";
        int code = 0, modifiers = 0;
        keyCombinationForText(code, modifiers, "x");
        QCOMPARE(code, 5);
        const int built = sources.translations.load();
        QVERIFY(built > 0);
        // A changed definition keeps the first map; another layout gets its own.
        sources.layouts["com.test.first"] = {{6, "x"}};
        keyCombinationForText(code, modifiers, "x");
        QCOMPARE(code, 5);
        QCOMPARE(sources.translations.load(), built);
        sources.current = "com.test.second";
        keyCombinationForText(code, modifiers, "x");
        QCOMPARE(code, 7);
        // A current layout without key texts falls back to the ASCII-capable one.
        sources.current = "com.test.empty";
        sources.withoutData.insert("com.test.empty");
        sources.asciiCapable = "com.test.second";
        QCOMPARE(currentKeyboardLayoutInputSource(), QString("com.test.second"));
    }

    void modifiers_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("names");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<int>("count");
        QTest::newRow("Shift with Alt") << (kShift | kOption) << "ShiftAlt" << quint64(0xa0000) << 2;
        QTest::newRow("Meta") << kControl << "Super" << quint64(0x100000) << 1;
        QTest::newRow("Control") << kCommand << "Control" << quint64(0x40000) << 1;
        QTest::newRow("none") << kNone << "" << quint64(0) << 0;
        QTest::newRow("all, keypad") << (kShift | kOption | kCommand | kControl | Qt::KeypadModifier)
                                     << "ShiftAltControlSuper" << quint64(0x3e0000) << 5;
    }
    void modifiers()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QTEST(modifierNames(modifiers), "names");
        QTEST(cgEventFlagsFromQtModifiers(modifiers), "flags");
        QTEST(modifierCount(modifiers), "count");
    }

    void liveKeyboard()
    {
        FakeInputSources sources;
        ScopedPlatformFake<InputSources> guard(&sources);
        QCOMPARE(currentKeyboardModifiers(), kNone);
        QVERIFY(!isEscapeKeyDown());
        sources.modifierFlags = 0x100000 | 0x40000 | 0x200000;
        QCOMPARE(currentKeyboardModifiers(), kCommand | kControl | Qt::KeypadModifier);
        sources.keysDown.insert(53);
        QVERIFY(isEscapeKeyDown());
    }

    void keypadCodes()
    {
        for (int code : {66, 70, 77, 90})
            QVERIFY2(!isKeypadKeyCode(code), qPrintable(QString::number(code)));
        for (int code : {65, 92, 71, 76, 81})
            QVERIFY2(isKeypadKeyCode(code), qPrintable(QString::number(code)));
    }
};

QTEST_GUILESS_MAIN(TuioKeyLayoutTest)
#include "tst_tuiokeylayout.moc"
