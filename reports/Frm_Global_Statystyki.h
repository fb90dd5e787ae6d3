#pragma once

#include "GlobalStatistics.h"

#include <QDialog>

#include <memory>

class QMenu;
class QRadioButton;
namespace Ui {
class TF_Global_Statystyki;
}

// "Globalne statystyki Jednostek OSP": one kind of record (actions, members, equipment items,
// competitions, referrals) counted for every unit of the managing account, for one data year or
// for all years, as a list that can be printed or exported. Reads only.
class TF_Global_Statystyki : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Global_Statystyki(QWidget* owner = nullptr);
    ~TF_Global_Statystyki() override;

    // Creates the window over `owner`, shows it modally and frees it.
    static void open(QWidget* owner);

    // The account's units as read when the window was created.
    const QList<global_statistics::Unit>& units() const { return m_units; }

    // --- handlers ---
    void FormCreate();
    void GenerujClick();
    void radioClick(QRadioButton* chosen); // r1Click .. r_skierowaniaClick
    void EksportujClick();
    void DrukujEksportuj1Click();

private:
    std::unique_ptr<Ui::TF_Global_Statystyki> ui;
    QRadioButton* chosen() const;
    global_statistics::Figure figure() const;

    QList<global_statistics::Unit> m_units;
    QMenu* m_popup = nullptr;
};
