#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

class QGroupBox;
namespace Ui {
class TF_Ustawienia;
}

// The settings form: shows the main window's copies of the settings and saves them into the local
// row, the account's switches and the postal-hint marker. Created once for the whole run; callers
// can open it with one group blinking to lead the user there.
class TF_Ustawienia : public QDialog
{
    Q_OBJECT
    // Read by the tests' window closer, which knows the form only as a QDialog.
    Q_PROPERTY(QString ktora_grupa READ highlightCode)
public:
    explicit TF_Ustawienia(QWidget* parent = nullptr);
    ~TF_Ustawienia() override;

    QTimer Timer1; // blinks the group of ktora_grupa
    int Licznik_migania = 0;

    // Shows the form modally on its first page.
    int showPlain();
    // Shows it modally with a group blinking: "2" reminders, "3" outgoing mail, "4" start-up and
    // postal hint; any other code blinks nothing.
    int showOnGroup(const QString& code);
    // The code of the group the form was opened on; empty for a plain opening.
    const QString& highlightCode() const { return ktora_grupa; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int r) override;

private slots:
    void Timer1Timer();
    void ZapiszClick();
    void Zmien_kolorClick();
    void ch_aktualizacjeClick();
    void PomocClick();

private:
    void FormActivate();
    bool validate();
    QGroupBox* highlightedGroup() const;
    void stopHighlight();

    std::unique_ptr<Ui::TF_Ustawienia> ui;
    QString ktora_grupa;
};

// The settings form of the run, owned by the main window.
extern TF_Ustawienia* F_Ustawienia;

// F_Ustawienia, created on first use as a child of the main window.
TF_Ustawienia* settingsForm();

// With reminders switched off: asks whether to open the settings on their reminders group, and opens
// it when the user agrees. True when the settings were shown.
bool offerReminderSettings(QWidget* owner);
