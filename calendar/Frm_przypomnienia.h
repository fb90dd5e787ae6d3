#pragma once

#include "ListView.h"

#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui {
class TF_przypomnienia;
}
class QTreeWidgetItem;

// The records behind one grouped row of the desktop reminders: one line per member or item with its
// date and days left; opens the member or equipment editor and prints the medical referral.
class TF_przypomnienia : public QDialog
{
    Q_OBJECT
public:
    explicit TF_przypomnienia(QWidget* parent = nullptr);
    ~TF_przypomnienia() override;

    // Shows the window modally for a desktop row's clause and kind code (`Typ_przypomnienia`); after
    // it closes, refreshes the desktop reminders when an editor was opened from it.
    static void open(QWidget* owner, const QString& clause, const QString& code);

    // Whether an editor was opened since the window was shown.
    bool editorOpened() const { return m_editorOpened; }

protected:
    void showEvent(QShowEvent* e) override;
    // A window closed before its list loaded gives the busy cursor back.
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void Timer1Timer();
    void PokazClick();
    void DrukujClick();
    void ListaClick();
    void PopupMenu1Popup();

private:
    std::unique_ptr<Ui::TF_przypomnienia> ui;
    void FormActivate();
    void Laduj_przypomnienia();
    // The row "Pokaż" and the referral act on: the only row, else the selected one.
    QTreeWidgetItem* chosenRow() const;

    QTimer Timer1;
    QString klauzula; // the ids of the desktop row, "IN (...)"
    int typ = 0;      // its kind code
    ListView::SortState m_sort;
    bool m_editorOpened = false;
};
