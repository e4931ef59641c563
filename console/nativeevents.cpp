/*
 * False tells Qt to process the native event as usual.
 */
#include "console/nativeevents.h"

bool NativeEvents::nativeEventFilter(const QByteArray&, void*, long*)
{
    return false;
}
