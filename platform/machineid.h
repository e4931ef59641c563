#pragma once

#include <QString>

// The machine's identity text, the Linux counterpart of the platform UUID.
class MachineId
{
public:
    virtual ~MachineId() = default;

    // The first line of /etc/machine-id (else /var/lib/dbus/machine-id), trimmed, at most
    // 511 bytes; empty when neither can be read.
    virtual QString platformUuid() const;

    static MachineId& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(MachineId* fake);
};
