#include "platform/atspi/atspimapping.h"

#include "platform/accessibility.h"

#include <atspi/atspi.h>

#include <QHash>

namespace AtspiMapping {

namespace {
struct RoleRow
{
    AtspiRole atspi;
    Role role;
};

// Text roles are listed once; role() splits them by their single-line state.
const RoleRow kRoles[] = {
    {ATSPI_ROLE_APPLICATION, {"AXApplication", ""}},
    {ATSPI_ROLE_FRAME, {"AXWindow", "AXStandardWindow"}},
    {ATSPI_ROLE_WINDOW, {"AXWindow", ""}},
    {ATSPI_ROLE_DIALOG, {"AXWindow", "AXDialog"}},
    {ATSPI_ROLE_ALERT, {"AXWindow", "AXDialog"}},
    {ATSPI_ROLE_FILE_CHOOSER, {"AXWindow", "AXDialog"}},
    {ATSPI_ROLE_PUSH_BUTTON, {"AXButton", ""}},
    {ATSPI_ROLE_TOGGLE_BUTTON, {"AXCheckBox", "AXToggle"}},
    {ATSPI_ROLE_CHECK_BOX, {"AXCheckBox", ""}},
    {ATSPI_ROLE_RADIO_BUTTON, {"AXRadioButton", ""}},
    {ATSPI_ROLE_COMBO_BOX, {"AXPopUpButton", ""}},
    {ATSPI_ROLE_PUSH_BUTTON_MENU, {"AXMenuButton", ""}},
    {ATSPI_ROLE_SPIN_BUTTON, {"AXIncrementor", ""}},
    {ATSPI_ROLE_SLIDER, {"AXSlider", ""}},
    {ATSPI_ROLE_SCROLL_BAR, {"AXScrollBar", ""}},
    {ATSPI_ROLE_SCROLL_PANE, {"AXScrollArea", ""}},
    {ATSPI_ROLE_VIEWPORT, {"AXScrollArea", ""}},
    {ATSPI_ROLE_ENTRY, {"AXTextField", ""}},
    {ATSPI_ROLE_PASSWORD_TEXT, {"AXTextField", "AXSecureTextField"}},
    {ATSPI_ROLE_TEXT, {"AXTextArea", ""}},
    {ATSPI_ROLE_PARAGRAPH, {"AXTextArea", ""}},
    {ATSPI_ROLE_DOCUMENT_TEXT, {"AXTextArea", ""}},
    {ATSPI_ROLE_LABEL, {"AXStaticText", ""}},
    {ATSPI_ROLE_STATIC, {"AXStaticText", ""}},
    {ATSPI_ROLE_CAPTION, {"AXStaticText", ""}},
    {ATSPI_ROLE_HEADING, {"AXHeading", ""}},
    {ATSPI_ROLE_LINK, {"AXLink", ""}},
    {ATSPI_ROLE_IMAGE, {"AXImage", ""}},
    {ATSPI_ROLE_ICON, {"AXImage", ""}},
    {ATSPI_ROLE_MENU_BAR, {"AXMenuBar", ""}},
    {ATSPI_ROLE_MENU, {"AXMenu", ""}},
    {ATSPI_ROLE_POPUP_MENU, {"AXMenu", ""}},
    {ATSPI_ROLE_MENU_ITEM, {"AXMenuItem", ""}},
    {ATSPI_ROLE_CHECK_MENU_ITEM, {"AXMenuItem", ""}},
    {ATSPI_ROLE_RADIO_MENU_ITEM, {"AXMenuItem", ""}},
    {ATSPI_ROLE_TEAROFF_MENU_ITEM, {"AXMenuItem", ""}},
    {ATSPI_ROLE_PANEL, {"AXGroup", ""}},
    {ATSPI_ROLE_FILLER, {"AXGroup", ""}},
    {ATSPI_ROLE_SECTION, {"AXGroup", ""}},
    {ATSPI_ROLE_GROUPING, {"AXGroup", ""}},
    {ATSPI_ROLE_FORM, {"AXGroup", ""}},
    {ATSPI_ROLE_STATUS_BAR, {"AXGroup", ""}},
    {ATSPI_ROLE_INTERNAL_FRAME, {"AXGroup", ""}},
    {ATSPI_ROLE_LAYERED_PANE, {"AXGroup", ""}},
    {ATSPI_ROLE_ROOT_PANE, {"AXGroup", ""}},
    {ATSPI_ROLE_DOCUMENT_WEB, {"AXWebArea", ""}},
    {ATSPI_ROLE_DOCUMENT_FRAME, {"AXWebArea", ""}},
    {ATSPI_ROLE_TOOL_BAR, {"AXToolbar", ""}},
    {ATSPI_ROLE_PAGE_TAB_LIST, {"AXTabGroup", ""}},
    {ATSPI_ROLE_PAGE_TAB, {"AXRadioButton", "AXTabButton"}},
    {ATSPI_ROLE_LIST, {"AXList", ""}},
    {ATSPI_ROLE_LIST_BOX, {"AXList", ""}},
    {ATSPI_ROLE_LIST_ITEM, {"AXCell", ""}},
    {ATSPI_ROLE_TABLE, {"AXTable", ""}},
    {ATSPI_ROLE_TREE_TABLE, {"AXOutline", ""}},
    {ATSPI_ROLE_TREE, {"AXOutline", ""}},
    {ATSPI_ROLE_TABLE_CELL, {"AXCell", ""}},
    {ATSPI_ROLE_TABLE_ROW, {"AXRow", ""}},
    {ATSPI_ROLE_TREE_ITEM, {"AXRow", ""}},
    {ATSPI_ROLE_TABLE_COLUMN_HEADER, {"AXCell", ""}},
    {ATSPI_ROLE_TABLE_ROW_HEADER, {"AXCell", ""}},
    {ATSPI_ROLE_PROGRESS_BAR, {"AXProgressIndicator", ""}},
    {ATSPI_ROLE_LEVEL_BAR, {"AXLevelIndicator", ""}},
    {ATSPI_ROLE_SPLIT_PANE, {"AXSplitGroup", ""}},
    {ATSPI_ROLE_SEPARATOR, {"AXSplitter", ""}},
    {ATSPI_ROLE_CANVAS, {"AXGroup", ""}},
    {ATSPI_ROLE_DRAWING_AREA, {"AXGroup", ""}},
};

struct ErrorRow
{
    const char* text;
    int code;
};

// An object that went (or an application that quit) is an invalid element; a peer that does not
// answer in time cannot complete; a bus that is not there disables the interface.
const ErrorRow kErrors[] = {
    {"timeout", Accessibility::CannotComplete},
    {"Did not receive a reply", Accessibility::CannotComplete},
    {"Unknown object", Accessibility::InvalidUIElement},
    {"doesn't exist", Accessibility::InvalidUIElement},
    {"was not provided by any", Accessibility::InvalidUIElement},
    {"has no owner", Accessibility::InvalidUIElement},
    {"no longer exists", Accessibility::InvalidUIElement},
    {"Unknown interface", Accessibility::AttributeUnsupported},
    {"Unknown property", Accessibility::AttributeUnsupported},
    {"Invalid arg", Accessibility::IllegalArgument},
    {"not connected", Accessibility::APIDisabled},
    {"Disconnected", Accessibility::APIDisabled},
};

struct ActionRow
{
    const char* atspi;
    const char* action;
};

// GTK calls pressing "click", Qt "Press" or "press", links "jump"; Qt names a context menu
// "ShowMenu".
const ActionRow kActions[] = {
    {"click", "AXPress"},   {"press", "AXPress"},     {"activate", "AXPress"}, {"jump", "AXPress"},
    {"toggle", "AXPress"},  {"open", "AXOpen"},       {"showmenu", "AXShowMenu"}, {"menu", "AXShowMenu"},
    {"increase", "AXIncrement"}, {"decrease", "AXDecrement"}, {"setfocus", "AXRaise"}, {"cancel", "AXCancel"},
    {"expand or contract", "AXPress"}, {"default", "AXPress"},
};
}

Role role(int atspiRole, bool singleLine)
{
    if (atspiRole == ATSPI_ROLE_TEXT && singleLine)
        return {"AXTextField", ""};
    for (const RoleRow& row : kRoles) {
        if (row.atspi == atspiRole)
            return row.role;
    }
    return {"AXUnknown", ""};
}

int error(const QString& message)
{
    for (const ErrorRow& row : kErrors) {
        if (message.contains(QLatin1String(row.text), Qt::CaseInsensitive))
            return row.code;
    }
    return Accessibility::Failure;
}

QString actionName(const QString& atspiAction)
{
    const QString key = atspiAction.toLower().remove(QLatin1Char('_'));
    for (const ActionRow& row : kActions) {
        if (key == QLatin1String(row.atspi))
            return QString::fromLatin1(row.action);
    }
    return QString();
}

} // namespace AtspiMapping
