#include "vorn/pipeline/lowpassfilter.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {
bool Representable(double v)
{
    return std::isfinite(v) && v > double(std::numeric_limits<qint64>::min())
           && v < double(std::numeric_limits<qint64>::max());
}
}

LowPassFilter::LowPassFilter()
{
    std::memset(lowPassRestart, 1, sizeof lowPassRestart);
    std::memset(lowPassX, 0, sizeof lowPassX);
    std::memset(lowPassY, 0, sizeof lowPassY);
}

bool LowPassFilter::Filter(quint32 contact, quint8 contactStatus, qint64& x, qint64& y, double gain)
{
    if (gain == 0)
        return true;
    if (contact >= quint32(kContacts))
        return false;
    double& fx = lowPassX[contact];
    double& fy = lowPassY[contact];
    if (lowPassRestart[contact]) {
        lowPassRestart[contact] = 0;
        fx = double(x);
        fy = double(y);
    } else {
        const double k = 1000000 / gain;
        const double nx = (double(x) * k + fx * (1000000 - k)) / 1000000;
        const double ny = (double(y) * k + fy * (1000000 - k)) / 1000000;
        if (Representable(nx) && Representable(ny)) {
            fx = nx;
            fy = ny;
            x = qint64(fx);
            y = qint64(fy);
        }
    }
    if (contactStatus == 0)
        lowPassRestart[contact] = 1;
    return true;
}
