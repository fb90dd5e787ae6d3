#pragma once

#include "ListView.h"
#include "Reminders.h"

#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui {
class TF_Wsz_powiadomeinia;
}

// Every record of the active unit that carries a reminder flag, whatever its date, with the days
// left; a tree filters the kinds without asking the database again.
class TF_Wsz_powiadomeinia : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Wsz_powiadomeinia(QWidget* parent = nullptr);
    ~TF_Wsz_powiadomeinia() override;

    // The main window's entry: the window modally, freed after it closes.
    static void PowiadomieniaClick(QWidget* owner);

    void Timer1Timer();
    void Laduj_przypomnienia();
    void Odwiewszystko1Click();
    void drzewoClick();
    void Zaladuj_liste_drzewo(int kind);
    void ListaDblClick();
    void ex_drukClick();

    const QList<reminders::Entry>& entries() const { return m_entries; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::unique_ptr<Ui::TF_Wsz_powiadomeinia> ui;
    void selectAllNode();

    QTimer Timer1;
    ListView::SortState m_sort;
    QList<reminders::Entry> m_entries; // `badania`, in load order
};
