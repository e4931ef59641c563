#pragma once

// The framework's modal message box. Every framework message to the user goes through its static
// operations; the word in capitals in a name is the default button. Only warning may be called in
// a process without widgets: there it returns at once, so window-less programs can call it on
// their error paths. A non-zero code offers the technical view for support staff.

#include "evk/client/ui_msgbox.h"

#include <QDialog>
#include <QPixmap>
#include <QString>

class MsgBox : public QDialog, public Ui::MsgBox
{
    Q_OBJECT
public:
    // The flags are not used: a box has a title bar, a system menu and a close button.
    explicit MsgBox(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MsgBox() override;

    static void info(QWidget* parent, const QString& text, const QString& technical, unsigned long code);
    // Nothing without a GUI (evkHasGui); otherwise rich text with links, and msgboxtesttext.
    static void warning(QWidget* parent, const QString& text, const QString& technical, unsigned long code);
    // True when accepted.
    static bool okCANCEL(QWidget* parent, const QString& text);
    // A null picture shows the help bubble.
    static bool yesNO(QWidget* parent, const QString& text, const QPixmap& picture);
    static bool YESno(QWidget* parent, const QString& text);

    // Runs once at the end of construction.
    virtual void init();

public slots:
    virtual void OnOK();
    virtual void OnInfo();
    virtual void languageChange();

private:
    enum class Default { Ok, Cancel };
    void SetUp(const QString& text, Qt::TextFormat format, const QPixmap& icon, Default button, bool withCancel);
    bool Run();

    QString theTechnicalText;
    qint32 theCode;
};

// Every box accepts itself 500 ms after it was built (for automated runs).
extern bool msgboxtestmode;
// The text of the last warning box shown.
extern QString msgboxtesttext;
