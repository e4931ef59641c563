/*
 * Stateless helpers for threading, layouts, numbers and colours, whose lookups answer missing
 * input with a fallback value.
 */
#include "vorn-test/testutilities.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>

namespace vorntest {

void executeInMainThread(std::function<void()> function)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(function), Qt::QueuedConnection);
}

bool layoutContainsWidget(QLayout* layout, QWidget* widget)
{
    return layout && widget && layout->indexOf(widget) >= 0;
}

int clamp(int value, int min, int max)
{
    // The lower limit wins when the limits cross: clamp(5, 10, 3) is 10.
    return qMax(min, qMin(value, max));
}

double bestDevicePixelRatio()
{
    // The cast gives null without an application object or with one that has no GUI, hence the
    // ratio 1.0.
    const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return application ? application->devicePixelRatio() : 1.0;
}

int buttonIndex(int buttons)
{
    const quint32 bits = quint32(buttons);
    int index = 0;
    for (int bit = 0; bit < 32; ++bit) {
        // Later bits overwrite earlier ones, so 5 (bits 0 and 2) gives 2.
        if (bits & (quint32(1) << bit))
            index = bit;
    }
    return index;
}

QColor retrieveColor(const QList<QColor>& colours, unsigned n)
{
    if (colours.isEmpty())
        return QColor();
    return colours.at(int(n % unsigned(colours.size())));
}

} // namespace vorntest
