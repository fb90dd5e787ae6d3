#pragma once

#include "ListView.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <optional>

class QComboBox;
class QMenu;
class QTreeWidgetItem;
namespace Ui {
class TF_Slowniki;
}

// The dictionary window: the member kinds that every unit shares (`Typ` "S"). Anyone may read them;
// only an administrator adds, renames and deletes, since a change reaches every installation. The
// list's rows carry the id as caption and the trimmed text; the edit panel `Panel_edit` takes a new
// text (`id` empty) or the new text of a row (`id` its id).
class TF_Slowniki : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Slowniki(QWidget* parent = nullptr);
    ~TF_Slowniki() override;

    enum class Kind { MemberKinds }; // `Typ` "S"
    Q_ENUM(Kind)

    // The kind of dictionary `Typ`.
    void setTyp(Kind kind) { Typ = kind; }
    Kind kind() const { return Typ; }
    // The entry the edit panel holds: empty for a new one, else the row's id.
    std::optional<int> entryId() const { return id; }

    // Reads the list anew and rebuilds the working state's member kinds from it.
    void loadList();

    // The list's pop-up menu.
    QMenu* popup() const { return m_popup; }

    // Escape without the edit panel, "Zamknij" and the window's close: a text typed into the panel
    // and not saved is lost only when the clerk says so.
    void reject() override;

signals:
    // A new entry was stored with this text.
    void added(const QString& text);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void Timer1Timer();
    void NowyClick();
    void EdytujClick();
    void OKClick();
    void AnulujClick();
    void UsunClick();
    void PomocClick();

private:
    std::unique_ptr<Ui::TF_Slowniki> ui;
    void FormActivate();
    void showPanel(const QString& header);
    void hidePanel();
    // The panel shows a text the clerk typed and did not save.
    bool entryTyped() const;
    void setEditing(bool on);
    void showCount();
    QTreeWidgetItem* selectedRow() const;

    QTimer Timer1; // the deferred first load after the window shows
    Kind Typ = Kind::MemberKinds;
    std::optional<int> id;
    QMenu* m_popup = nullptr;
    ListView::SortState m_sort;
    bool m_canWrite = false;
};

// Opens the member kinds window owned by `owner`, modally, and frees it. Each new kind is also
// appended to `groups` when one is given (the competition editor's group list).
void openMemberKinds(QWidget* owner, QComboBox* groups = nullptr);

// "Admin: Dodaj słownik akcji": asks for a new action kind and stores it, for administrators.
void Add_dictionaryClick(QWidget* owner);
