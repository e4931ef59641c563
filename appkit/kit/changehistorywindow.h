#pragma once

#include <QMainWindow>

#include <memory>

class QTextEdit;

namespace vornkit {

// The generated form of one program's change-history window: it builds the window's widgets and
// names its read-only text editor.
class ChangeHistoryForm
{
public:
    virtual ~ChangeHistoryForm() = default;
    virtual void setupUi(QMainWindow* window) = 0;
    virtual QTextEdit* textEdit() const = 0;
};

// A generated form class (Ui_…) with a textEdit member, as a ChangeHistoryForm.
template <class Ui>
class GeneratedChangeHistoryForm : public ChangeHistoryForm
{
public:
    void setupUi(QMainWindow* window) override { theUi.setupUi(window); }
    QTextEdit* textEdit() const override { return theUi.textEdit; }

private:
    Ui theUi;
};

// The read-only window of a program's release notes. The form carries the notes itself, or they
// come from an HTML resource (up to its first zero byte, UTF-8); an unreadable resource leaves the
// editor empty.
class ChangeHistoryWindow : public QMainWindow
{
    Q_OBJECT
public:
    ChangeHistoryWindow(std::unique_ptr<ChangeHistoryForm> form, const QString& htmlResource = QString(),
                        QWidget* parent = nullptr);
    ~ChangeHistoryWindow() override;

    QTextEdit* textEdit() const { return theForm->textEdit(); }

private:
    std::unique_ptr<ChangeHistoryForm> theForm;
};

} // namespace vornkit
