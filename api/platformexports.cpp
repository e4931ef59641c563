// Platform services that libvornapi exports for the apps (vornapi.map) but does not call itself.
// Referenced here so that the linker takes them from vornplatform into the library.

#include "platform/displaylist.h"

namespace {
[[gnu::used]] DisplayList& (*const theExportedDisplayList)() = &DisplayList::instance;
}
