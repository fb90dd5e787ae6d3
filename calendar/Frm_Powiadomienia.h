#pragma once

#include "UnsavedTyping.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class QMenu;
class QTreeWidgetItem;
namespace Ui {
class TF_Powiadomienia;
}

// "Powiadomienia e-mail": one composed mail, with an optional attachment, to each ticked member of
// the active unit, through the outgoing-mail account of the settings. The report lists the outcome
// of every mail.
class TF_Powiadomienia : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Powiadomienia(QWidget* parent = nullptr);
    ~TF_Powiadomienia() override;

    // The menu entry and option 15: with a stored mail password the form opens; without one the user
    // is offered the settings' mail group.
    static void Powiadomieniaemail1Click(QWidget* owner);

    QTimer Timer1; // the deferred load of the member list

    QMenu* popup() const { return m_popup; }

    // Escape and the window's close: a mail composed and not sent is lost only when the clerk says
    // so; "Anuluj" throws it away without asking.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void SpeedButton1Click();
    void szukaj_zalClick();
    void pomocClick();

private:
    std::unique_ptr<Ui::TF_Powiadomienia> ui;
    void Laduj_maile();
    // Sends the composition to the address in `mail_do` and writes its report lines.
    bool Wyslij_Mail();
    void Timer1Timer();
    void setTicked(QTreeWidgetItem* row, bool ticked);
    void tickAll(int how);
    void report(const QString& line);

    QMenu* m_popup = nullptr;
    QString mail_do;                           // the address of the mail being sent
    unsaved_typing::Watch* m_typing = nullptr; // the clerk's typing since the form opened or sent
};
