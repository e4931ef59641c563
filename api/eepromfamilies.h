#pragma once

// The EEPROM workers of each controller family: length bytes at address, to or from the
// caller's buffer; false with the last error set on failure (a buffer may hold bytes read
// before it). The entry points (frameworkbasedeeprom.cpp) hold the exchange lock around them.

bool TsharcRead(unsigned char handle, unsigned int address, unsigned int length, unsigned char* buffer);
bool TsharcWrite(unsigned char handle, unsigned int address, unsigned int length, const unsigned char* data);
bool Ar1xxxRead(unsigned char handle, unsigned int address, unsigned int length, unsigned char* buffer);
bool Ar1xxxWrite(unsigned char handle, unsigned int address, unsigned int length, const unsigned char* data);
bool TimelinkRead(unsigned char handle, unsigned int address, unsigned int length, unsigned char* buffer);
bool TimelinkWrite(unsigned char handle, unsigned int address, unsigned int length, const unsigned char* data);
bool Zxy100Read(unsigned char handle, unsigned int address, unsigned int length, unsigned char* buffer);
bool Zxy100Write(unsigned char handle, unsigned int address, unsigned int length, const unsigned char* data);
bool ZytronicRead(unsigned char handle, unsigned int address, unsigned int length, unsigned char* buffer);
