#pragma once

#include <QByteArray>
#include <QString>

// The monitor's model as its EDID block names it (the display product name descriptor), or
// empty when the block is shorter than 128 bytes, lacks the EDID header, fails its checksum or
// names no model. Only printable ASCII is kept; the block is read within its first 128 bytes.
QString edidMonitorName(const QByteArray& edid);
