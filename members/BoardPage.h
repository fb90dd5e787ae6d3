#pragma once

#include "BoardStore.h"
#include "Page.h"
#include "SaveGuard.h"

#include <QList>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QTreeWidgetItem;
namespace Ui {
class BoardPage;
}

// The management board of the unit: the current board, its terms and their history, a new term,
// the term dates and the printout.
class BoardPage : public Page
{
    Q_OBJECT
public:
    explicit BoardPage(QWidget* parent = nullptr);
    ~BoardPage() override;

    // Opens the page with the unit's current board, as the user's member rights allow.
    void ZarzadClick();
    void Zapisz_zarzadClick();
    void Uwuwpis1Click();
    void Menu_zarzadPopup();

    // The board on the page.
    Zarzad fromWidgets() const;
    bool isReadOnly() const { return m_readOnly; }
    // The unit's board row a save writes over; none while a new term is entered.
    std::optional<int> boardId() const { return id_zarzad; }
    // The term a new term's save closes.
    std::optional<int> oldTermId() const { return stary_id; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Laduj_daty_zarzad();
    void Nowy_zarzadClick();
    // The id of the current term (the first row ending "---"), or an empty text.
    QString Znajdz_Stary_ID() const;
    void PokazaznaczonyZarzd1Click();
    void Zmiedaty1Click();
    void Drukuj_zarzadClick();

    std::unique_ptr<Ui::BoardPage> ui;
    QList<QLineEdit*> functionEdits() const; // in the column order of Zarzad
    QLabel* captionOf(const QLineEdit* edit) const;
    void fill(const Zarzad& z);
    void clearFields();
    void setTitle(const QString& title, bool saveAllowed);
    void enableCommands();
    QTreeWidgetItem* selectedTerm() const;
    // The member rights in their order (LOCK, RO) and then the right of the operation.
    enum class Operation { Edit, Add, Delete };
    bool allowed(Operation op) const;

    bool m_readOnly = false;
    int m_boardId = 0; // the unit's board row as last loaded or saved, 0 for none
    std::optional<int> id_zarzad;
    std::optional<int> stary_id;
    SaveGuard m_guard{QStringLiteral("Zarzad")};
};
