#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TF_kompresja_pl;
}

// "Wyślij bazę do analizy...": prepares a copy of the local database without the mail password,
// compresses it and mails it through the user's own mail account to the configured analysis address.
class TF_kompresja_pl : public QDialog
{
    Q_OBJECT
public:
    explicit TF_kompresja_pl(QWidget* owner = nullptr);
    ~TF_kompresja_pl() override;

    // The menu entry "Wyślij bazę do analizy...": the window over `owner`, modal, freed after.
    static void analiza_bazyClick(QWidget* owner);

protected:
    void showEvent(QShowEvent* e) override;

private slots:
    void portExit();
    void WyslijClick();
    void pomocClick();

private:
    std::unique_ptr<Ui::TF_kompresja_pl> ui;
    void FormActivate();
    // Sends the mail with the attachment; false with the reason in *error.
    bool wyslij_mail(const QString& attachment, QString* error);
};
