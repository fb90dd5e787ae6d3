#pragma once

#include "Page.h"

#include <memory>

class PageList;
class QProgressBar;
struct MemberFilter;
namespace Ui {
class MembersPage;
}

// The members of the active unit: the list with its filters, alphabet and search, and the
// openers of the member editor.
class MembersPage : public Page
{
    Q_OBJECT
public:
    explicit MembersPage(QWidget* parent = nullptr);
    ~MembersPage() override;

    // Shows the page; the list is loaded only while it is empty.
    void open();
    PageList* list() const;

    // Fills lista_czlonek with the active unit's members, all of them ordered by surname when
    // `filter` is null, else those the filter selects. Rebuilds the commander and driver lists.
    void Zaladuj_czlonkow(QProgressBar* bar, bool panel, const MemberFilter* filter = nullptr);

    QLineEdit* searchEdit() const override;
    void leave() override;
    // Option 0 opens the editor for a new member, option 1 ("Lista członków") this page.
    // They reach the page through the shell, so the page need not exist yet.
    static QList<tasks::Task> taskRows();
    QList<tasks::Task> tasks() override { return taskRows(); }
    void fitColumns(int width, int height) override;

private slots:
    void Odswiez_czlonekClick();
    void Szukaj_czlonekClick();
    void cmb_filtr_czlonekChange();
    void cmb_plecChange();
    void cmb_rodzajChange();
    void Edytuj_czlonkaClick();

private:
    void Label3Click();
    void Lista_alfabetClick();
    void usun_czlonekClick();
    void wyslij_mail_czlonekClick();
    void stat_czlonekClick();
    void Nowyczonek1Click();

    std::unique_ptr<Ui::MembersPage> ui;
};
