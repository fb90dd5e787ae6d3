#pragma once

#include "Page.h"

#include <memory>

class PageList;
class QProgressBar;
struct Zawody;
namespace Ui {
class CompetitionsPage;
}

// The competitions of the unit, those entered for the working year or those held in a period, and
// the openers of the competition editor.
class CompetitionsPage : public Page
{
    Q_OBJECT
public:
    explicit CompetitionsPage(QWidget* parent = nullptr);
    ~CompetitionsPage() override;

    PageList* list() const;

    // Fills Lista_zawody by the filter panel; the loading panel shows when `bar` is the main
    // window's. A failed load opens the connection-test window; rows loaded so far stay.
    void Zaladuj_Zawody(QProgressBar* bar);
    void odswiez_zawodyClick();
    void nowe_zawodyClick();
    void edytuj_zawodyClick();

    // The side panel's group: the page, loaded while its list is empty, with the count.
    void openFromGroup();
    // Option 21: the page, loaded while its list is empty.
    void open();
    // The competition's row takes its saved values; `likelyRow` is where the editor found it.
    void writeRow(int likelyRow, const Zawody& z);

    QLineEdit* searchEdit() const override;
    void leave() override;
    // Option 20 opens the editor for a new competition, option 21 ("Lista współzawodnictw") this
    // page.
    // They reach the page through the shell, so the page need not exist yet.
    static QList<tasks::Task> taskRows();
    QList<tasks::Task> tasks() override { return taskRows(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void usun_zawodyClick();
    void r_zawody_wszClick();
    void r_zawody_wg_datClick();

    std::unique_ptr<Ui::CompetitionsPage> ui;
    void enableButtons();
    void showPage(const QString& status);
};
