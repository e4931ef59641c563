#include "calibrate/targetimages.h"

#include <QString>

// Outside every namespace: the resource initialiser's name is global.
static void InitCalibrateResources()
{
    Q_INIT_RESOURCE(calibrate);
}

namespace calibrate {

namespace {
QPixmap Image(int number, int state)
{
    LoadResources();
    return QPixmap(QStringLiteral(":/images/calib_cr_%1_%2.png").arg(number).arg(state));
}
}

int GetSizeForResolution(const QSize& size)
{
    if (size.width() < 1020)
        return 32;
    if (size.width() < 2040)
        return 48;
    return 64;
}

TargetImages::TargetImages(int number)
    : idle(Image(number, 1))
    , touched(Image(number, 2))
    , taken(Image(number, 3))
{
}

void LoadResources()
{
    static const bool loaded = (InitCalibrateResources(), true);
    Q_UNUSED(loaded);
}

} // namespace calibrate
