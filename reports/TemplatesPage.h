#pragma once

#include "Page.h"

#include <memory>

class QMenu;
class QProgressBar;

namespace Ui {
class TemplatesPage;
}

// "Przydatne dokumenty - Szablony": the document files of the Szablony folder with their
// descriptions; adds, opens and deletes them.
class TemplatesPage : public Page
{
    Q_OBJECT
public:
    explicit TemplatesPage(QWidget* parent = nullptr);
    ~TemplatesPage() override;

    void fitColumns(int width, int height) override;

    // Fills the list from the table, advancing `bar`; the shell's own bar also shows the loading
    // panel. Throws DbError.
    void Zaladuj_szablony(QProgressBar* bar);
    // "Odśwież": reloads the list with the shell's bar and shows the page.
    void Odswiez_szablonClick();
    // Option 16 and the menu entries: the page as it is, or reloaded first while the list is empty,
    // named in the status bar with its count.
    void Szblonydokumentw1Click();
    void nowy_szablonClick();
    void Usun_szablonClick();
    void otworz_szablonClick();

    QMenu* menu_szablony = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TemplatesPage> ui;
    // Runs a step that reads or writes the table; a database error is shown and the step ends.
    bool guarded(const std::function<void()>& step);
};
