#pragma once

// The cache of the global settings (controller 0), read by the touch pipeline for every report:
// a hash lookup, reloaded from the database only after a change marked the caches stale.
// Primary thread only.

#include "evk/evkcommon/evksql.h"

#include <QHash>
#include <QObject>
#include <QString>

class Globals : public QObject, public EVKSql
{
    Q_OBJECT
public:
    // The instance, made on first use and kept until the process ends.
    static Globals* Instance();

    // Reloads the map when the cache id is stale.
    void GetGlobalSettings();
    // The global value of the name; empty when there is none.
    QString GetSetting(const QString& name);

    static Globals* theInstance;

private:
    Globals();

    const int theCollectionId;
    QHash<QString, QString> theSettings;
};
