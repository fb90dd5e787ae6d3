#pragma once

#include "ListView.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class QTreeWidgetItem;
namespace Ui {
class TF_Jednostki_OSP;
}

// The unit list: the units of the managing account, from which the user connects one (makes it
// the active unit), creates a new one or edits one. It also builds the unit tiles of the desktop.
// Created once and shown modally; its list survives between showings.
class TF_Jednostki_OSP : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Jednostki_OSP(QWidget* parent = nullptr);
    ~TF_Jednostki_OSP() override;

    QTimer Timer1; // the deferred first load after the window is shown
    // The list's own sort column and direction, apart from the pages of the main window.
    const ListView::SortState& sortState() const { return m_sortState; }

    // Columns of the list: caption id_osp, NIP_ID (shown as the connected mark), name, NIP, town.
    enum Column { Id, NipId, Name, Nip, Town };

    // Reloads the list, the main window's unit names and ids, and the desktop tiles.
    void Odwielist1Click();
    void Odswiez_Kafelki();

    // Marks the row of the unit `nip` as the connected one.
    void markConnected(const QString& nip);
    // The row of the unit `unitId` (its id_osp) shows the unit's stored name and its postal code
    // and town.
    void showUnitData(int unitId, const QString& name, const QString& town);

public slots:
    void reject() override; // Esc: as "Anuluj"
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private slots:
    void Timer1Timer();
    void ZalogujClick();
    void Nowa_OSPClick();
    void edit_ospClick();
    void AnulujClick();
    void ListaClick();

private:
    std::unique_ptr<Ui::TF_Jednostki_OSP> ui;
    ListView::SortState m_sortState;
    void FormActivate();
    QTreeWidgetItem* selectedRow() const;
    void showLoading(bool on);
};

extern TF_Jednostki_OSP* F_Jednostki_OSP;

// The unit list of the program, created on first use with the main window as its parent.
TF_Jednostki_OSP* unitListForm();
