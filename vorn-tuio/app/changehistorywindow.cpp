#include "vorn-tuio/app/changehistorywindow.h"

#include "ui_changehistorywindow.h"

namespace vorntuio {

std::unique_ptr<ChangeHistoryWindow> makeChangeHistoryWindow(QWidget* parent)
{
    return std::make_unique<ChangeHistoryWindow>(
        std::make_unique<vornkit::GeneratedChangeHistoryForm<Ui::ChangeHistoryWindow>>(), QString(), parent);
}

} // namespace vorntuio
