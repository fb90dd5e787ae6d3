#pragma once

#include "ListView.h"
#include "RepairStore.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <optional>

class QTreeWidgetItem;
namespace Ui {
class TF_sprzet_naprawa;
}

// The repairs and service log of one vehicle or item of the active unit: its entries with their
// total cost, and an edit panel above the list that adds and edits them. Opened modally for one
// item (openRepairs) and freed afterwards.
class TF_sprzet_naprawa : public QDialog
{
    Q_OBJECT
public:
    explicit TF_sprzet_naprawa(QWidget* owner = nullptr);
    ~TF_sprzet_naprawa() override;
    // Escape and the window's close: an open entry with typing is lost only when the clerk says so.
    void reject() override;

    // What the edit panel does with its input: adds an entry or changes the one chosen.
    enum class Entry { New, Edit };
    Q_ENUM(Entry)

    // The edit panel is open (an entry is being added or edited).
    bool editing() const;
    // An open entry was typed in.
    bool entryTyped() const;
    // The item whose entries the window shows (id_sprzet).
    void setItem(int itemId) { id_sprzet = itemId; }
    int itemId() const { return id_sprzet; }
    // The entry the edit panel last opened for, its id (none for a new one) and its list row.
    Entry entry() const { return flaga; }
    std::optional<int> entryId() const { return id; }
    std::optional<int> entryRow() const { return item; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int r) override;

private slots:
    void OdswiezClick();
    void NowyClick();
    void EdytujClick();
    void ch1Click();
    void OKClick();
    void AnulujClick();
    void UsunClick();
    void EksportClick();
    void ZamknijClick();
    void PopupMenu1Popup(const QPoint& pos);

private:
    void FormActivate();
    void Timer1Timer();
    void laduj_naprawy();

    std::unique_ptr<Ui::TF_sprzet_naprawa> ui;
    void openPanel();
    void closePanel();
    // The cost input without its blanks, as a number; nothing after telling the user what is wrong.
    std::optional<qint64> checkedCost();
    Naprawa fromWidgets(qint64 cost) const;
    void showCount(); // "Wpisów: N", without the cost
    // Tells screen readers the status as an added or deleted entry left it.
    void tellCount();
    void restoreCursor();

    ListView::SortState m_sort; // this list's own, not the main window's
    QTimer m_timer;             // Timer1: the list loads just after the window shows
    bool m_cursorSet = false;   // the hourglass of the activation waits for the timer
    int id_sprzet = 0;
    Entry flaga = Entry::New;
    std::optional<int> id;
    std::optional<int> item;
    bool m_typed = false; // the open entry's one-line fields were typed in
};

// Opens the repairs log of item `itemId` of the active unit over `owner`, captioned with the item's
// name and model (a blank model is left out). A locked equipment module refuses.
void openRepairs(QWidget* owner, int itemId, const QString& name, const QString& model);

// "Szczegóły sprzętu: [name - model]", or "[name]" for a blank model.
QString repairsCaption(const QString& name, const QString& model);
