#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TF_Archiwa;
}

// "Archiwa: Kestrov Vandel": the data years of the active unit. Makes one the working year, deletes
// one wholly, or opens the clearing of chosen kinds of a year's records.
class TF_Archiwa : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Archiwa(QWidget* owner = nullptr);
    ~TF_Archiwa() override;

    // Zmierok1Click: shows the window modally over `owner` and frees it; when the user switched
    // years there, the actions or competitions list of the main window is reloaded if it is shown.
    static void open(QWidget* owner);

    // Whether "Przełącz" closed the window.
    bool switched() const { return m_switched; }

    // --- handlers ---
    void FormActivate();
    void listaClick();
    void przelaczClick();
    void UsunClick();
    void usn_wybrClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TF_Archiwa> ui;
    // The main window follows the new working year: desktop counts and captions, the referrals
    // heading, the unit tiles' action counts.
    static void followYear(const QString& year);
    // After a switch: the actions or the competitions list, whichever page is shown.
    static void reloadShownList();

    bool m_switched = false;
};
