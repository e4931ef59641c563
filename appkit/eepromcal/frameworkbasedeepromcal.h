#pragma once

// A device's calibration kept in its controller's EEPROM (fwbcalrecord.h), for the controllers
// whose EEPROM the client API reaches itself. All work on one device handle and use its
// calibration settings: calibration_points, calibration_margin,
// private.screen_rotation.calibrated.angle, calx<i> and caly<i>.

#include "appkit/eepromcal/fwbcalrecord.h"

#include <QString>

// Where the record starts in the EEPROM of a protocol ("eeprom.protocol"): 0x71 for
// tsharc-usb, 0x80 for the ar1xxx families, 0 for every other value.
unsigned char StartAddressFor(const QString& protocol);
unsigned char StartAddressForProtocol(unsigned char handle);

// Reads the record (its count first, then the bytes of that many points) and verifies it; the
// slots beyond its count are zeros afterwards.
FwbcalStatus ReadFwbcalRecord(unsigned char handle, FwbcalRecord& record);

// Reads the record into the device's calibration settings and stores the outcome (1 or 0) as
// eeprom.calibration.readstatus; nothing else is written when the record fails a check.
bool EEPROMExtensionReadSettingsFrameworkBased(unsigned char handle);

// Writes the device's calibration settings into the EEPROM and stores the outcome (1 or 0) as
// eeprom.calibration.writestatus. A setting that cannot be read, or more than 25 points, writes
// nothing and stores 0.
void SaveEepromDataFrameworkBased(unsigned char handle);
// SaveEepromDataFrameworkBased; true whatever its outcome.
bool EEPROMExtensionCompleteFrameworkBased(unsigned char handle);
