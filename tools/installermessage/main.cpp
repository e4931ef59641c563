#include "tools/installermessage/dialogprompter.h"
#include "tools/installermessage/installermessage.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    DialogPrompter prompter;
    return InstallerMessage(prompter).run();
}
