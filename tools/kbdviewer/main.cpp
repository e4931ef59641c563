#include "tools/kbdviewer/keyboardviewer.h"

int main()
{
    return KeyboardViewer::show();
}
