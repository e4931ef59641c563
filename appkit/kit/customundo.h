#pragma once

// Editing widgets that leave undo and redo to their owner: each reports a user's edit as
// editUpdated(value at the start of the edit sequence, value now), and none claims the Undo and
// Redo keys, which therefore reach the window's shortcuts. Changes made by code are not reported.

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace vornkit {

// True for a shortcut-override request of the platform's Undo or Redo keys.
bool isUndoOrRedoOverride(const QEvent* event);

class QtCustomUndoLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit QtCustomUndoLineEdit(QWidget* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void editUpdated(QString oldText, QString currentText);

public slots:
    // Closes the edit sequence; the next edit starts a new one.
    void resetUndoData();

private slots:
    void onTextChanged(const QString& newText);
    void onTextEdited(const QString& newText);

private:
    QString undoBaseText; // null between edit sequences
    QString currentText;
};

class QtCustomUndoPlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit QtCustomUndoPlainTextEdit(QWidget* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Overrides the size hint's components that are above 0; requests no new layout.
    void setSizeHint(const QSize& size);

signals:
    void textEdited(QString newText);
    void editUpdated(QString oldText, QString currentText);
    void editingFinished();

public slots:
    // Replaces the text without reporting an edit.
    void programaticallySetText(const QString& newText);
    void resetUndoData();

private slots:
    void onTextChanged();
    void onTextEdited(const QString& newText);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString undoBaseText;
    QString previousText;
    QString currentText;
    bool settingProgrammatically = false;
    QSize preferredSize{-1, -1};
};

// The spin boxes report every change made while they have focus against the value they had at
// focus-in (or at the last reset).
class QtCustomUndoSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit QtCustomUndoSpinBox(QWidget* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void editUpdated(int oldValue, int newValue);

public slots:
    void resetUndoData();

private slots:
    void onValueChanged(int value);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    qint32 undoBaseValue = 0;
};

class QtCustomUndoDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit QtCustomUndoDoubleSpinBox(QWidget* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void editUpdated(double oldValue, double newValue);

public slots:
    void resetUndoData();

private slots:
    void onValueChanged(double value);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    double undoBaseValue = 0.0;
};

} // namespace vornkit
