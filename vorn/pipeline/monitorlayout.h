#pragma once

// The monitor layout that the tray agent publishes in the global setting monitorsetupmetrics:
// ":"-separated decimal fields, four to a monitor (left, top, bottom, right, edges included),
// group 0 the primary monitor and group g monitor g; further fields may follow. A layout that
// is shorter than a group asked for reads as if padded with groups "0", "0", "768", "1024".

#include <QRect>
#include <QString>
#include <QStringList>

struct MonitorRect
{
    qint64 left = 0;
    qint64 top = 0;
    qint64 bottom = 0;
    qint64 right = 0;

    qint64 Width() const { return right - left + 1; }
    qint64 Height() const { return bottom - top + 1; }
    // As a QRect; an empty one when the rectangle has no area or does not fit in int.
    QRect ToRect() const;
};

class MonitorLayout
{
public:
    explicit MonitorLayout(const QString& metrics);

    // The fields as they were split (empty fields kept; an empty text is one empty field).
    int FieldCount() const { return theFields.size(); }
    // Field k, read through the padding beyond the end; negative k reads as padding too.
    QString Field(qint64 k) const;
    // Group g (g >= 0) as numbers; a field that is not a number reads 0.
    MonitorRect Group(qint64 g) const;
    // The rectangle around monitors 1 to monitors (the primary monitor alone when monitors < 1).
    MonitorRect Desktop(qint64 monitors) const;

private:
    QStringList theFields;
};
