#pragma once

#include <QObject>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace vornkit {

// Emits hasSelectionChanged() when its text widget (its parent) gains or loses a selection; the
// first selection change always emits, since the state starts undetermined.
class SelectionSignaller : public QObject
{
    Q_OBJECT
public:
    explicit SelectionSignaller(QLineEdit* widget);
    explicit SelectionSignaller(QTextEdit* widget);
    explicit SelectionSignaller(QPlainTextEdit* widget);

signals:
    void hasSelectionChanged();

private slots:
    void onLineEditSelectionChanged();
    void onTextEditSelectionChanged();
    void onPlainTextEditSelectionChanged();

private:
    void update(bool hasSelection);

    qint8 theHasSelection = -1; // -1 undetermined, then 0 or 1
};

} // namespace vornkit
