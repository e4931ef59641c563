#pragma once

// The USB side of the data source. Until the USB transport is built on it, it stands for a
// transport that has found no devices: it enumerates nothing and its shutdown only marks it
// terminated.

#include "vorn/datasource.h"

#include <atomic>

class USBDataSource : public DataSource
{
    Q_OBJECT
public:
    USBDataSource();
    ~USBDataSource() override;

    void Terminate() override;
    bool IsTerminated() const { return theTerminated; }

private:
    std::atomic<bool> theTerminated{false};
};
