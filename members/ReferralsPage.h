#pragma once

#include "Page.h"

#include <memory>

class PageList;
struct Skierowanie;
namespace Ui {
class ReferralsPage;
}

// The medical-examination referrals the active unit recorded in the working year, with the
// record dialog's edit and the delete.
class ReferralsPage : public Page
{
    Q_OBJECT
public:
    explicit ReferralsPage(QWidget* parent = nullptr);
    ~ReferralsPage() override;

    PageList* list() const;

    // Loads the list and shows the page (option 33, the members page's "Skierowania").
    void skierowania_bazaClick();
    // Fills Lista_skierowan with the unit's referrals of the working year, under the loading panel.
    void odswiez_skierowaniaClick();
    void edytuj_skierowanieClick();
    void usun_skierowanieClick();

    // The header names the working year.
    void showYear();
    // The row of referral r.id (looked for at `likelyRow` first) takes r's date and numbers.
    void writeRow(int likelyRow, const Skierowanie& r);

    QString escapeTo() const override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // "Członkowie": the members page.
    void pulpit_skierowniaClick();
    void Eksport_skierowanieClick();

    std::unique_ptr<Ui::ReferralsPage> ui;
    void enableButtons();
};
