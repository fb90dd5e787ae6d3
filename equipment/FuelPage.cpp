/*
 * Holds the item the fuel window is open for, together with the helpers its pages share: captions
 * built from the item, the test for the shown page and the list export. In fuel_page it adds the
 * date texts, the write-right check and the refusal messages. Captions, log names and the pages'
 * store calls all read m_item, so setItem must come before a page is entered.
 */
#include "FuelPage.h"

#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "Frm_Export.h"
#include "FuelNumbers.h"
#include "Helpers.h"
#include "Widgets.h"
#include "WorkingState.h"

#include <QDate>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>

FuelPage::FuelPage(QWidget* parent) : QWidget(parent) {}

QString FuelPage::itemCaption() const
{
    return QLatin1Char('[') + m_item.name + QStringLiteral(" - ") + m_item.model + QLatin1Char(']');
}

QString FuelPage::logName() const
{
    // A blank model drops the dash, so an item whose model is only spaces logs under its name
    // alone.
    return m_item.model.trimmed().isEmpty() ? m_item.name : m_item.name + QLatin1Char('-') + m_item.model;
}

void FuelPage::markTitle(QLabel* title)
{
    colours::setColour(title, QPalette::WindowText, colours::Navy);
    setBold(title, true);
}

bool FuelPage::isCurrent() const
{
    // False both when the parent is not a QStackedWidget and when another page is current.
    const auto* pages = qobject_cast<const QStackedWidget*>(parentWidget());
    return pages && pages->currentWidget() == this;
}

void FuelPage::exportList(const QTreeWidget* list, const QString& title, const QDate& from, const QDate& to)
{
    // An empty list is refused with a notice instead of opening the export window.
    if (list->topLevelItemCount() == 0) {
        Dialogs::messageBox(window(), QMessageBox::Information, QStringLiteral("Brak danych..."),
                            QStringLiteral("Nie ma czego drukować - eksportować. Lista jest pusta"));
        return;
    }
    TF_Export::showFor(window(), ListTable::of(list),
                       title + QStringLiteral("  od: ") + from.toString(QStringLiteral("yyyy-MM-dd")) +
                           QStringLiteral(" do: ") + to.toString(QStringLiteral("yyyy-MM-dd")));
}

namespace fuel_page {

QString dateText(const QDate& d)
{
    return d.toString(format::Date);
}

QString listDate(const QString& stored)
{
    const QString t = Konwertuj_date(stored.trimmed());
    // When Konwertuj_date gives an empty text, the stored value is shown trimmed as it is.
    return t.isEmpty() ? stored.trimmed() : t;
}

bool mayWrite(int flag)
{
    const WorkingState& s = state();
    // Any one of the three conditions refuses, with the same message as a missing right.
    if (s.Sp_LOCK != 0 || s.Sp_RO != 0 || flag == 0) {
        Not_User_Right_Message(QStringLiteral("SP"));
        return false;
    }
    return true;
}

QString wrongNumber(const QString& field)
{
    return QStringLiteral("Wpisano błędną nienumeryczną warość w polu [") + field + QLatin1Char(']');
}

QString missingNorm(const QString& normLabel, NormHome home)
{
    return QStringLiteral("Brak normy zużycia paliwa dla wpisanej wartości.\r\nUzupełnij pole [") +
           normLabel +
           (home == NormHome::EquipmentEditor
                ? QStringLiteral("] w oknie edycji sprzętu i zapisz sprzęt.")
                : QStringLiteral("] w oknie zużycia paliwa sprzętu i zapisz normy."));
}

QString badNorm(const QString& norm, const QString& normName, const QString& normLabel, NormHome home)
{
    // A norm that is empty after tidying, such as " ", asks for the norm to be filled in; any
    // other failing text gets the wrong-number message naming normName.
    return fuel::tidied(norm).isEmpty() ? missingNorm(normLabel, home) : wrongNumber(normName);
}

} // namespace fuel_page
