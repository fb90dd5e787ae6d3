/*
 * Installs, in this fixed order, the program-wide keyboard and screen-reader behaviours from the
 * accessible, dates, list, form and tool-bar helpers. The function itself adds nothing beyond
 * those calls.
 */
#include "KeyboardAndReaders.h"

#include "AccessibleCombo.h"
#include "AccessibleFields.h"
#include "AccessibleNames.h"
#include "AccessibleText.h"
#include "AccessibleToggle.h"
#include "DateTabs.h"
#include "FormKeys.h"
#include "ListKeys.h"
#include "ToolBarKeys.h"

void setUpKeyboardAndReaders()
{
    accessible::followLabels();
    accessible::guardTextFields();
    accessible::exposeClickLabels();
    accessible::nameCombosByLabels();
    accessible::readFieldsWhole();
    dates::leaveOnTab();
    ListKeys::openMenusFromKeys();
    FormKeys::tabLeavesTextAreas();
    FormKeys::enterPressesButtons();
    FormKeys::downOpensEmptyCombos();
    FormKeys::openListsTellAndTab();
    ListKeys::selectCurrentOnFocus();
    ToolBarKeys::reachInEveryDialog();
}
