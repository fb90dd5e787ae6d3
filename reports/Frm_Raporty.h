#pragma once

#include "ReportPrintouts.h"
#include "Reports.h"

#include <QDialog>

#include <memory>

class QMenu;
namespace Ui {
class TF_Raporty;
}

// "Kreator raportów...": the choice of one of six reports of the active unit (a year or a period,
// all or chosen members, all or chosen kinds of action), its result list, its printout and its
// export. Its year list also switches the program's working year.
class TF_Raporty : public QDialog
{
    Q_OBJECT
public:
    // The pages of PC1.
    enum PageIndex { ChoicePage, ResultPage };

    explicit TF_Raporty(QWidget* owner = nullptr);
    ~TF_Raporty() override;

    // Creates the wizard over `owner` under the busy cursor, shows it modally and frees it.
    static void open(QWidget* owner);

    // The report now shown on the result page.
    const reports::Report& report() const { return m_report; }
    // The choice as the controls now make it (kind 0 while no report is chosen).
    reports::Choice choice() const;

    // The title of the report last loaded completely, the heading of its export.
    const QString& header() const { return naglowek; }
    // The unit's data for the printout's head, as the form took them when it was shown.
    report_printouts::UnitHeader unitHeader() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void DalejClick();
    void CofnijClick();
    void DrukujClick();
    void EksportClick();
    void pomocClick();
    void cmbChange(int index);
    void dateChanged(); // d1Change, d2Change
    void Odwielist1Click();
    void Laduj_Akcje();

private:
    std::unique_ptr<Ui::TF_Raporty> ui;
    void FormActivate();
    void reportChosen(int kind); // r1Click .. r6Click
    void r_wszClick();
    void r_datyClick();
    void r_wsz_pracClick();
    void r_wybr_pracClick();
    void r_ak_wszClick();
    void r_ak_wybrClick();
    void setAllTicks(int how); // 1 tick all, 0 untick all, -1 invert
    // The period's caption keeps blanks where the first date stands: they are widened to the date
    // field and the field is laid over them, after "od:" and before "do:".
    void layOutPeriodFrom();
    void placePeriodFrom();
    int chosenKind() const;
    void Zaladuj_raport(const reports::Choice& c);
    void showReport();
    void paintChoice();
    void reloadKindsIfChosen();
    bool anyTicked() const;

    reports::Report m_report;
    QString naglowek;
    QString Jedn_nazwa;
    QString jedn_Adres;
    QString jedn_Miasto;
    QMenu* m_menuPrac = nullptr;
    QMenu* m_menuAk = nullptr;
    QMenu* m_menu = nullptr;
};
