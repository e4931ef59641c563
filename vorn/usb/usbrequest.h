#pragma once

// The control requests the daemon sends to a device, named once: request types, requests and the
// wValue of descriptor and report requests (USB 2.0 chapter 9, HID 1.11 section 7.2).

#include <cstdint>

namespace UsbRequest {
// How long a set-up request and a report-descriptor read may take.
constexpr unsigned kControlTimeoutMs = 2000;
constexpr unsigned kDescriptorTimeoutMs = 10000;

// bmRequestType: direction, kind and recipient.
constexpr uint8_t kToDevice = 0x00;           // host to device, standard, device
constexpr uint8_t kFromDevice = 0x80;         // device to host, standard, device
constexpr uint8_t kFromInterface = 0x81;      // device to host, standard, interface
constexpr uint8_t kClassToInterface = 0x21;   // host to device, class, interface
constexpr uint8_t kClassFromInterface = 0xA1; // device to host, class, interface

// Standard requests.
constexpr uint8_t kClearFeature = 0x01;
constexpr uint8_t kGetDescriptor = 0x06;
// HID class requests.
constexpr uint8_t kGetReport = 0x01;
constexpr uint8_t kSetReport = 0x09;
constexpr uint8_t kSetIdle = 0x0A;

// wValue of CLEAR_FEATURE to a device.
constexpr uint16_t kRemoteWakeup = 1;
// wValue of GET_DESCRIPTOR: the type in the high byte, the index in the low one.
constexpr uint16_t kDeviceDescriptor = 0x0100;
constexpr uint16_t kConfigurationDescriptor = 0x0200;
constexpr uint16_t kReportDescriptor = 0x2200;
// The type byte of a HID class descriptor inside the configuration descriptor.
constexpr uint8_t kHidDescriptorType = 0x21;

// wValue of GET_REPORT and SET_REPORT for a feature report: the type 3 in the high byte.
constexpr uint16_t FeatureReport(int reportId)
{
    return uint16_t(0x0300 | (reportId & 0xFF));
}
}
