#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class AtspiTree;

// An element's attributes and actions in the interface's terms, read from and written to its
// AT-SPI object: one table of attribute names with their reader and writer. Values come as the
// interface documents them (strings, bools, QPointF/QSizeF/QRectF, element ids). Lives on the
// AtspiLoop thread with its tree.
class AtspiAttributes
{
public:
    explicit AtspiAttributes(AtspiTree& tree) : theTree(tree) {}

    int names(quint64 element, QStringList* names);
    int value(quint64 element, const QString& attribute, QVariant* value);
    int settable(quint64 element, const QString& attribute, bool* settable);
    int setValue(quint64 element, const QString& attribute, const QVariant& value);

    int actionNames(quint64 element, QStringList* names);
    int actionDescription(quint64 element, const QString& action, QString* description);
    int perform(quint64 element, const QString& action);

    // The longest text an AXValue reads (characters), so a huge document is not copied whole.
    static constexpr int kMaxText = 65536;

private:
    AtspiTree& theTree;
};
