#pragma once

#include "vornpointerevent.h"

#include <QDialog>

// Base of the agent's console dialogs: each receives the driver's configuration records on the
// GUI thread through VORNCallback, and comes to the front when another process asks for the
// same dialog (the driver then signals this one).
class CBDialog : public QDialog
{
    Q_OBJECT
public:
    CBDialog(QWidget* parent, Qt::WindowFlags flags);
    ~CBDialog() override;

    // The driver callback (the library's event thread): posts the record to the live dialog
    // whose address the context holds; a dialog that has gone gets nothing.
    static void _VORNCallback(unsigned long context, _PointerEvent* record);

    // Handles one record on the GUI thread. The base brings the dialog forward on
    // _ConfigSignalProgram; subclasses pass on what they do not consume.
    virtual void VORNCallback(unsigned long context, _PointerEvent& record);

    void DoSetFocus();

signals:
    void sigSetFocus();

public slots:
    void OnSetFocus();

protected:
    bool event(QEvent* event) override;

private:
    unsigned long context() const;
};
