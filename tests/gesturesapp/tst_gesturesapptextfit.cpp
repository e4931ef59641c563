// Both preferences windows in the fonts a desktop may give them: every label, button, check box,
// group title, combo box entry and tab shows its text whole, on every page, with every option form
// loaded in the full window, and the window keeps the width it chose for them.

#include "cuttexts.h"
#include "dialogfakes.h"
#include "settingswindowfakes.h"
#include "fakedriver.h"
#include "platformfakes.h"
#include "screenshot.h"

#include "ui_settingswindowactions.h"
#include "ui_settingswindownoactions.h"

#include "vorn-gestures/app/appgestureshell.h"
#include "vorn-gestures/app/settingswindowactions.h"
#include "vorn-gestures/app/settingswindownoactions.h"
#include "vorn-gestures/services/gesturedata.h"
#include "vorn-gestures/services/preferencecache.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorngestures;

namespace {

void store(const QString& key, const QString& value)
{
    fakedriver::setSetting(0, key, value);
    clearCaches();
}

void storeGesture(const QString& name, const QString& value)
{
    store(QStringLiteral("gesture ") + name, value);
}

// The page (a scroll area's contents) a widget lies on.
QWidget* pageOf(QWidget* widget)
{
    while (widget && !widget->objectName().startsWith(QLatin1String("scrollAreaContents")))
        widget = widget->parentWidget();
    return widget;
}

// The choices that show the rows the window hides as it opens (and hide others).
const QStringList kRowChoices{"use two finger swipes",
                              "use three finger swipes",
                              "use four finger swipes",
                              "rotate left right separate",
                              "pinch spread separate",
                              "squeeze splay separate",
                              "three finger squeeze splay separate",
                              "four finger squeeze splay separate",
                              "enable one finger swiping from screen edge",
                              "enable swiping from screen edge"};

} // namespace

class TestGesturesAppTextFit : public QObject, private SettingsWindowFakes
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void fullWindow_data();
    void fullWindow();
    void reducedWindow_data();
    void reducedWindow();

private:
    void fontRows();
    // Stores, for the rows shown with the choices flipped or not, an action whose form no row of
    // forms had yet (the forms that fewest rows offer first); adds those forms to forms and the
    // stored settings to stores.
    void pickActionsForNewForms(QSet<QString>& forms, QList<QPair<QString, QString>>& stores);
    // With shot, each page is saved as a screenshot named shot-page<number>.
    QStringList cutTextsOfEveryTab(QWidget& window, QTabWidget* tabs, const QString& shot);

    // What the first font's passes picked: the picks do not depend on the font, so the other
    // fonts store the same instead of opening a window to pick them again.
    struct Pass
    {
        QList<QPair<QString, QString>> stores;
        QSet<QString> forms;
    };
    QList<Pass> thePasses;
};

void TestGesturesAppTextFit::initTestCase()
{
    QVERIFY(theRoot.isValid());
    qputenv("VORN_ROOT", theRoot.path().toLocal8Bit());
    GestureShell::setInstance(&theShell);
    vornkit::DialogRunner::setInstance(&theDialogs);
    SettingsWindowActions::theCheckIntervalMs = 20;
}

void TestGesturesAppTextFit::init()
{
    fakedriver::driver().reset();
    clearCaches();
    // Untrusted: the "(Requires Accessibility)" marks make the texts longest.
    theAx.trusted = false;
}

void TestGesturesAppTextFit::fontRows()
{
    QTest::addColumn<QFont>("font");
    QTest::newRow("default") << QApplication::font();
    QTest::newRow("DejaVu Sans 9") << QFont(QStringLiteral("DejaVu Sans"), 9);
    QTest::newRow("DejaVu Sans 11") << QFont(QStringLiteral("DejaVu Sans"), 11);
    QTest::newRow("DejaVu Serif 13") << QFont(QStringLiteral("DejaVu Serif"), 13);
}

void TestGesturesAppTextFit::pickActionsForNewForms(QSet<QString>& forms, QList<QPair<QString, QString>>& stores)
{
    SettingsWindowActions probe;
    QMap<QString, QList<QPair<QString, QString>>> offers; // form → (gesture, action)
    for (QComboBox* combo : probe.gestureComboBoxList()) {
        QWidget* page = pageOf(combo);
        if (!page || !combo->isVisibleTo(page))
            continue;
        const QString gesture = SettingsWindowActions::gestureNameForComboBox(combo);
        for (int k = 0; k < combo->count(); ++k) {
            QString path;
            const QString action = combo->itemData(k).toString();
            if (SettingsWindowActions::actionFormResourcePath(action, gesture, path) && !forms.contains(path))
                offers[path].append({gesture, action});
        }
    }
    QStringList scarcest = offers.keys();
    std::stable_sort(scarcest.begin(), scarcest.end(), [&offers](const QString& a, const QString& b) {
        return offers.value(a).size() < offers.value(b).size();
    });
    QSet<QString> taken;
    for (const QString& form : scarcest) {
        for (const auto& offer : offers.value(form)) {
            if (taken.contains(offer.first))
                continue;
            taken.insert(offer.first);
            forms.insert(form);
            stores.append({QStringLiteral("gesture action ") + gestureDisplayName(offer.first), offer.second});
            store(stores.last().first, stores.last().second);
            break;
        }
    }
}

QStringList TestGesturesAppTextFit::cutTextsOfEveryTab(QWidget& window, QTabWidget* tabs, const QString& shot)
{
    QStringList cut;
    for (int k = 0; k < tabs->count(); ++k) {
        tabs->setCurrentIndex(k);
        QApplication::processEvents();
        cut << cuttexts::cutTexts(window);
        // The whole page, for a person to look at.
        if (auto* area = tabs->currentWidget()->findChild<QScrollArea*>(); area && !shot.isEmpty())
            saveScreenshot(*area->widget(), QStringLiteral("%1-page%2").arg(shot).arg(k + 1));
    }
    return cut;
}

void TestGesturesAppTextFit::fullWindow_data()
{
    fontRows();
}

void TestGesturesAppTextFit::fullWindow()
{
    QFETCH(QFont, font);
    const QFont before = QApplication::font();
    QApplication::setFont(font);
    const auto restoreFont = qScopeGuard([&before] { QApplication::setFont(before); });

    // The rows as the window opens and the rows its choices show instead, in turn, until every
    // form has been on a shown row (a row shows one form at a time).
    QSet<QString> forms;
    std::unique_ptr<SettingsWindowActions> window;
    for (int pass = 0; pass < 4 && forms.size() < 24; ++pass) {
        const bool flipped = pass % 2;
        for (const QString& choice : kRowChoices)
            storeGesture(choice, flipped == (choice == QLatin1String("use three finger swipes")) ? "0" : "1");
        if (pass < thePasses.size()) {
            for (const auto& setting : qAsConst(thePasses.at(pass).stores))
                store(setting.first, setting.second);
            forms = thePasses.at(pass).forms;
        } else {
            Pass picked;
            pickActionsForNewForms(forms, picked.stores);
            picked.forms = forms;
            thePasses.append(picked);
        }
        window = std::make_unique<SettingsWindowActions>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The narrowest and the widest font's pages as they open and with their choices flipped.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QString shot;
        if (pass < 2 && (tag.endsWith(" 9") || tag.endsWith(" 13")))
            shot = QStringLiteral("gestures-preferences-font-%1-pass%2").arg(QString(tag).replace(' ', '-')).arg(pass + 1);
        const QStringList cut = cutTextsOfEveryTab(*window, window->form()->tabWidget, shot);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        QVERIFY(window->width() >= 580);
        QCOMPARE(window->minimumWidth(), window->width());
        QCOMPARE(window->maximumWidth(), window->width());
    }
    QCOMPARE(forms.size(), 24);

    // Texts that change while the window is open: the marks go, the widest entry is picked.
    theAx.trusted = true;
    QTRY_VERIFY(window->form()->enableAccessibilityPushButton->isHidden());
    QComboBox* tap = window->form()->tapComboBox;
    const auto textWidth = [tap](int k) { return tap->fontMetrics().horizontalAdvance(tap->itemText(k)); };
    int widest = 0;
    for (int k = 1; k < tap->count(); ++k) {
        if (textWidth(k) > textWidth(widest))
            widest = k;
    }
    tap->setCurrentIndex(widest);
    window->form()->tabWidget->setCurrentIndex(0);
    QApplication::processEvents();
    const QStringList cut = cuttexts::cutTexts(*window);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    QCOMPARE(window->maximumWidth(), window->width());
}

void TestGesturesAppTextFit::reducedWindow_data()
{
    fontRows();
}

void TestGesturesAppTextFit::reducedWindow()
{
    QFETCH(QFont, font);
    const QFont before = QApplication::font();
    QApplication::setFont(font);
    const auto restoreFont = qScopeGuard([&before] { QApplication::setFont(before); });
    SettingsWindowNoActions window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    const QStringList cut = cuttexts::cutTexts(window);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    saveScreenshot(window, QStringLiteral("gestures-preferences-reduced-font-%1")
                               .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
}

QTEST_MAIN(TestGesturesAppTextFit)
#include "tst_gesturesapptextfit.moc"
