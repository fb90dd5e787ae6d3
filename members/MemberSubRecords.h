#pragma once

#include "ListView.h"
#include "SubRecordStore.h"
#include "UnsavedTyping.h"

#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QPushButton;
class QTreeWidgetItem;
namespace Ui {
class MemberSubRecords;
}

// The member editor's page of what a member has besides his record: the equipment issued to him,
// his trainings, decorations and dues. Four category buttons choose the list shown; one edit panel
// above the list adds and edits the entries of every category. Nothing is loaded until a category
// is chosen.
class MemberSubRecords : public QWidget
{
    Q_OBJECT
public:
    explicit MemberSubRecords(QWidget* parent = nullptr);
    ~MemberSubRecords() override;

    // The editor's save button: an entry can be edited only while it is enabled (a read-only view
    // disables it).
    void setSaveButton(const QAbstractButton* save);

    // Shows the start page for the stored member `memberId`, named "<surname> <first name>" in the
    // headers of his lists' exports.
    void enter(int memberId, const QString& memberName);
    // Back to the start page with the edit panel closed, an empty list and every category offered:
    // for another member, another page of the editor, or the editor closing.
    void reset();
    // The edit panel shows its inputs (an entry is being added or edited).
    bool editing() const;
    // The open entry holds typing that was not saved.
    bool entryTyped() const { return editing() && m_entryTyping->typed(); }
    // Offers all four categories again.
    void enableCategories();
    // The entry the edit panel shows: a stored one, its id and its row in the list.
    bool editsStored() const { return flaga2 == Entry::Edit; }
    std::optional<int> editedId() const { return Id_inne; }
    std::optional<int> editedRow() const { return item2; }

    // "Anuluj" of the edit panel, which Esc gives too, after asking when the clerk typed into it.
    void Anuluj_InneClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class Operation { Add, Edit, Delete };
    enum class Entry { New, Edit };

    void wyposazenieClick();
    void szkoleniaClick();
    void odznaczeniaClick();
    void skladkiClick();
    void Laduj_Inne();
    void Nowy_inneClick();
    void edytuj_inneClick();
    void OK_inneClick();
    void usun_inneClick();
    void Odswiez_inneClick();
    void Panel_KppClick();
    void drukuj_inneClick();
    void cmb1Change(int index);
    void Lista_inneClick();
    // The typed decoration is already on the list.
    bool Jest_Odznaczenie() const;

    SubRecordKind kind() const;
    QPushButton* categoryButton(SubRecordKind kind) const;
    void choose(SubRecordKind kind);
    bool allowed(Operation operation) const;
    void layOutPanel();
    void openPanel();
    void closePanel();
    bool checkInputs();
    SubRecord fromWidgets() const;
    // Writes the panel's entry; false when it was not written (the panel stays open).
    bool saveSubRecord(SubRecord& r);
    // Reads the list again from the database and selects the entry `entryId` in it.
    void showStored(int entryId);
    QStringList rowTexts(const SubRecord& r) const;
    void writeRow(QTreeWidgetItem* row, const SubRecord& r);
    void showCount(bool afterDelete);
    // Tells the count when it no longer reads `before`.
    void tellCount(const QString& before);
    void fieldEntered(QWidget* field);
    void fieldLeft(QWidget* field);

    std::unique_ptr<Ui::MemberSubRecords> ui;
    const QAbstractButton* m_save = nullptr;
    int m_memberId = 0;
    QString m_memberName;
    ListView::SortState m_sort;            // this list's own, not the main window's
    std::optional<QString> m_stamp;        // the stamp of the entry being edited, as listed
    std::optional<SubRecordKind> typ_inne; // the category chosen; none on the start page
    Entry flaga2 = Entry::New;
    std::optional<int> Id_inne;                     // the stored entry edited
    std::optional<int> item2;                       // its row in the list
    unsaved_typing::Watch* m_entryTyping = nullptr; // the clerk's typing in the open entry
};
