#pragma once

// Lookups in the daemon's settings tables and the freshness of the caches built from them.
// A holder of cached settings takes a cache id once, asks IsCollectionIdStale before each use,
// reloads when told so and then calls SetCollectionIdFresh. Any writer that sets theMakeStale
// makes every holder reload on its next check.

#include <QString>

#include <atomic>
#include <map>

class EVKSql;

// Every settings cache is stale; cleared only by Settings::IsCollectionIdStale. Set from any
// thread.
extern std::atomic<bool> theMakeStale;

class Settings
{
public:
    // The value of the row of that name stored for the controller id ("0": the global row);
    // empty when there is none or the id is not a number. No fall-back to the global row. Runs
    // on sql and replaces its rows on the calling thread.
    static QString GetControllerSetting(EVKSql& sql, const QString& controllerId, const QString& name);
    // The device's own value, else its controller type's default, else empty (also for a handle
    // without a vorn_connection row).
    static QString GetConnectionSetting(EVKSql& sql, const QString& connectionId, const QString& name);

    // Cache ids and their freshness: primary thread only, unlocked.
    static int GetNextSettingsCollectionId();
    static bool IsCollectionIdStale(int id);
    static void SetCollectionIdFresh(int id);

    static int theNextSettingsCollection;
    // Cache id to stale flag; in practice it holds the fresh ids (flag false).
    static std::map<int, bool> theStaleCollections;
};
