#pragma once

// A 6-byte hardware address, bytes in order.
struct MachineAddressX
{
    unsigned char bytes[6] = {0, 0, 0, 0, 0, 0};

    // Writes "XX.XX.XX.XX.XX.XX" (upper-case hex) and a NUL into buffer, which must hold 18
    // characters; returns the 17 characters written.
    int Dotted(char* buffer) const;
};
