#pragma once

#include <QMetaType>
#include <QString>

#include <utility>

// A peer process: its process id and its computer key. Ordered as the pair (id, then key).
typedef std::pair<qint64, QString> EVKNODE;
Q_DECLARE_METATYPE(EVKNODE)
