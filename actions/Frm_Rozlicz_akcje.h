#pragma once

#include "ActionRows.h"
#include "EquivalentRequest.h"
#include "SettlementOptions.h"

#include <QDialog>

#include <memory>
#include <optional>

class QAction;
class QMenu;
class QTreeWidgetItem;
class TF_Nowa_Akcja;
namespace Ui {
class TF_Rozlicz_akcje;
}

// The settlement of one action: the request for payment of the equivalent to the participants of
// the action open in the editor, with the hourly rate and the print options of roz_kwota.dat. The
// window pairs its rows with the editor's participant rows by index; the editor is blocked behind it
// while it is open, so the rows it was filled from stay as they were. Nothing is written to the
// database.
class TF_Rozlicz_akcje : public QDialog
{
    Q_OBJECT
public:
    // Fills the window from the editor: captions, the participants with their ticks, the action's
    // data the request prints.
    explicit TF_Rozlicz_akcje(TF_Nowa_Akcja* editor);
    ~TF_Rozlicz_akcje() override;

    // The options as the controls hold them.
    settlement::Options options() const;
    // The request the controls and the chosen participants make, with the rate in grosze (used only
    // with "Dodaj ekwiwalent"). Reads each stored participant's time and each member's data. Throws
    // DbError.
    equivalent::Request buildRequest(qint64 rateGrosze) const;

    // The options-changed mark.
    bool optionsChanged() const { return m_changed; }
    // The participants the window settles: the editor's rows in list order.
    const QList<ParticipantRow>& participants() const { return m_rows; }
    // The action's time taken from the editor: its hours and minutes as the editor shows them.
    QString actionHours() const { return godz; }
    QString actionMinutes() const { return Min; }

    // Escape: the rate and the options the clerk changed, which only "Anuluj" keeps, are lost only
    // when the clerk says so.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void DrukujClick();
    void AnulujClick();
    void r_wszClick();
    void r_wybClick();
    void zaz_allClick();
    void odz_wszClick();
    void ListaDblClick(QTreeWidgetItem* row);
    void ch_kasaClick();
    void kwotaExit();

private:
    std::unique_ptr<Ui::TF_Rozlicz_akcje> ui;
    // The options file into the controls and the main window's copy; a bad line is reported.
    void Kwota_Odczyt();
    // Cleans the rate text in its edit, writes the five lines and updates the main window's copy.
    void Kwota_Zapisz();
    // True when no row of Lista is ticked.
    bool Nie_zaznaczono() const;
    // The pop-up menu of Lista: "Zaznacz wszystkie", "Odznacz wszystkie".
    QMenu* m_listMenu = nullptr;
    QAction* zaz_all = nullptr;
    QAction* odz_wsz = nullptr;
    void fillList(bool editorTicks);
    void paintRow(QTreeWidgetItem* row);
    void markChanged();

    QList<ParticipantRow> m_rows; // the editor's participants, in its list order
    QString m_actionId, m_recordNumber, m_kind, m_town, m_departure, m_arrival;
    QString godz, Min; // the action's time, as the editor shows it
    bool m_changed = false;
    bool m_filling = false;
};

// Opens the settlement of the action open in `editor` and shows it modally; the editor's own checks
// (participants, time, ticked participants) come first and are the caller's.
void openSettlement(TF_Nowa_Akcja* editor);
