#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui {
class TF_Imieniny_edit;
}

// "Edytor ważnych danych w Kalendarium": the important-date text of one calendar day, kept per day
// of the year beside its name days; the calendar shows it in place of the name-day heading.
class TF_Imieniny_edit : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Imieniny_edit(QWidget* parent = nullptr);
    ~TF_Imieniny_edit() override;

    // The tools menu's "Edytor Imienin - Kalendarium".
    static void open(QWidget* parent);

    QTimer Timer1;

    // The key of the picked day ("-MM-dd"), under which its text is stored.
    const QString& dayKey() const { return id; }

    // Escape: a text typed and not saved is lost only when the clerk says so; "Anuluj" throws it
    // away without asking.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private slots:
    void dataChange();
    void Timer1Timer();
    // Stores the text for the picked day and closes; a failure keeps the editor open.
    void ZapiszClick();

private:
    std::unique_ptr<Ui::TF_Imieniny_edit> ui;
    QString id;
    // The busy cursor while a day is being read, set once however often the date changes.
    void busy(bool on);
    bool m_busy = false;
};
