#pragma once

#include "appkit/driver/stylusidentifiers.h"
#include "vorn-tuio/tuioserver.h"

#include "vornpointerevent.h"

#include <QMap>
#include <QPair>
#include <QRect>
#include <QRecursiveMutex>
#include <QString>

#include <map>
#include <memory>

namespace vorntuio {

class TuioCore;

// What the TUIO app keeps of one device.
struct HXDeviceData
{
    int sliceIndex = 0; // this device's part of its target's x range
    int sliceCount = 1;
    bool serverEnabled = false;
    QString host;
    int port = 0;
    QRect displayBounds; // its monitor; used only to form slices
    ContactNumbering contacts;
    QMap<int, bool> touching; // contact number → last tip state
    QMap<int, QPair<float, float>> lastPosition;
};

// A TUIO target.
struct TUIOServerKey
{
    QString host;
    int port = 0;

    bool operator<(const TUIOServerKey& other) const
    {
        return host != other.host ? host < other.host : port < other.port;
    }
};

// Touches from the driver onto the TUIOServer of each device's target: the device records, the
// live servers, the output settings and the commit of every server. Everything but statusText
// runs with the worker mutex held (it is recursive: callers may hold it already). The server map
// is changed only on the main thread.
class TouchRouting
{
public:
    explicit TouchRouting(TuioCore& core);
    ~TouchRouting();

    // Reads the output flags and the target of every device the driver knows; live servers are
    // left as they are.
    void loadSettings();
    // With "tuio divide x axis": the connected devices sharing a target split its x range, one
    // part per distinct monitor, from left to right.
    void computeDisplaySlices();
    // Monitor m's rectangle from the monitorsetupmetrics setting; the null rectangle when the
    // setting has no such monitor or m is negative.
    static QRect vornDisplayBounds(int monitor);

    // A server for the target unless there is one; false when a new one is not valid.
    bool createServer(const QString& host, int port);
    TUIOServer* serverForDevice(unsigned char handle);
    // Creates the servers the settings ask for; a target that cannot be used logs, shows a
    // warning box and makes the result false.
    bool startTUIOServers();
    // Destroys every server (each sends its stop bundles); the caller holds the mutex.
    void deleteTUIOServers();
    void stopTUIOServers();

    // One digitiser record: a touch-down adds a cursor, a move updates it, a lift removes it.
    void translateTouch(const _PointerEvent& record);
    // Every touching contact of a device with a server is lifted (no commit).
    void releaseAllContacts();
    void commitAllServers();

    // The menu's status line.
    QString statusText() const;

    // The contact number of the record's contact slot on its device.
    int getUniqueStylusId(const _PointerEvent* record);
    bool sendsAtDriverRate() const;

private:
    HXDeviceData& deviceData(unsigned char handle);
    void readDeviceTarget(unsigned char handle, HXDeviceData& device, bool ownHosts, const QString& host, int port);

    TuioCore& theCore;
    QRecursiveMutex& theMutex;
    QMap<unsigned char, HXDeviceData> theDevices;
    std::map<TUIOServerKey, std::unique_ptr<TUIOServer>> theServers;
    bool theOwnHosts = false;
    bool theDivideX = false;
    bool theDriverRate = false;
};

} // namespace vorntuio
