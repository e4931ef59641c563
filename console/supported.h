#pragma once

#include "console/cbdialog.h"

#include <memory>

class QTreeWidget;

namespace Ui {
class Supported;
}

// The controller types the driver knows, with the USB matching text by which it recognises
// their devices (option word supported, and the Settings dialog's Supported button). The rows
// are read once, at construction.
class Supported : public CBDialog
{
    Q_OBJECT
public:
    explicit Supported(QWidget* parent);
    ~Supported() override;

    void SetupDeviceList();

private:
    std::unique_ptr<Ui::Supported> theForm;
};

// Fills a list of three columns (id, device type, PnP information) with one row per controller
// type, 1 to number_of_controllers; also the Settings dialog's page for no devices.
void fillSupportedList(QTreeWidget& list);
