#pragma once

#include "platform/displaylist.h"

#include <QByteArray>
#include <QMutex>

#include <memory>

class XConnection;

// One lit output as XRandR reports it.
struct RandrOutput
{
    QString name;       // the output's name ("HDMI-1")
    QByteArray edid;    // its EDID property; empty when it has none
    QRect geometry;     // its CRTC's area in desktop pixels
    int rotation = 1;   // RandR rotation bits (RR_Rotate_0 … RR_Rotate_270, reflections ignored)
    QSizeF millimetres; // the panel's; where it tells none, estimated from the screen's density
    bool primary = false;
};

// The displays of the X desktop from XRandR: each lit output's name, its model from EDID
// (else the output's name), its CRTC's geometry and rotation. The list is read again after
// RandR tells of a change (screen, CRTC, output or output property), when displays() is next
// asked, so a poller sees a rotation or a new monitor at its next round. The usable areas come
// from Qt's screen of the same name where there is one. Without XRandR 1.2 or an X server, the
// answers are those of the QScreen list. Thread-safe.
class RandrDisplayList : public DisplayList
{
public:
    explicit RandrDisplayList(const QByteArray& display = QByteArray());
    ~RandrDisplayList() override;

    bool available() const override;
    QList<DisplayInfo> displays() const override;

    // What the outputs become: the primary first, then in RandR's order.
    static QList<DisplayInfo> displaysOf(const QList<RandrOutput>& outputs, const QList<DisplayInfo>& screens);
    // RandR's counter-clockwise rotation bits as degrees clockwise.
    static int clockwiseDegrees(int rotation);

private:
    XConnection* connection() const;
    bool changed() const;
    QList<RandrOutput> readOutputs() const;

    const QByteArray theDisplayName;
    mutable QMutex theMutex;
    mutable std::unique_ptr<XConnection> theConnection;
    mutable bool theRandrMissing = false;
    mutable int theEventBase = 0;
    mutable bool theStale = true;
    mutable QList<RandrOutput> theOutputs;
};
