#pragma once

// Whether an X server shows a window of that name: a top-level window of the root that is mapped
// and viewable. The programs of these tests map their dialogs only once they are ready for touches.

#include <QByteArray>
#include <QString>

bool WindowIsShown(const QByteArray& display, const QString& name);
