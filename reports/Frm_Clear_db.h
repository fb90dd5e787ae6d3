#pragma once

#include "YearData.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QProgressBar;
namespace Ui {
class TF_Clear_db;
}

// "Czyść bazę danych": deletes chosen kinds of records of one data year of the active unit. An
// administrator's tool.
class TF_Clear_db : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Clear_db(QWidget* owner = nullptr);
    ~TF_Clear_db() override;

    // Shows the form modally over `owner` on the year at `yearIndex` of the year list (the oldest
    // when out of range), naming the active unit, and frees it.
    static void open(QWidget* owner, int yearIndex = 0);

    // Runs a deletion of year data from `form` with `bar` following its progress, the form disabled
    // meanwhile. A failure is shown as "Błąd usuwania..." and gives false; nothing of it was deleted.
    static bool runDeletion(QWidget* form, QProgressBar* bar,
                            const std::function<void(const year_data::Progress&)>& deletion);

    // The kinds ticked now.
    year_data::Kinds chosenKinds() const;

    // --- handlers ---
    void GenerujClick();
    void et_zazClick();
    void Label3Click();
    void checkBoxClick(QCheckBox* box);

private:
    std::unique_ptr<Ui::TF_Clear_db> ui;
    QList<QCheckBox*> boxes() const;
};
