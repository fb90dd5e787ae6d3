#pragma once

#include "ClickLabel.h"
#include "FuelStore.h"
#include "FuelWindow.h"
#include "SaveGuard.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class QLineEdit;
namespace Ui {
class TF_Rozliczenie_paliwa;
}

// The lock switch of a settlement, a clickable panel whose look is its state: red "Blokada edycji -
// TAK" on a lowered bevel, green "Blokada edycji - NIE" on a raised one.
class LockPanel : public TogglePanel
{
    Q_OBJECT
public:
    explicit LockPanel(QWidget* parent = nullptr);
    bool isLocked() const;
    void setLocked(bool locked);
    bool isChecked() const override { return isLocked(); }

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
};

// The editor of one stored fuel settlement: its date, figures and lock. The litres are priced with
// the norms of the fuel window it was opened from. Figures the user leaves alone keep their stored
// values exactly; once a figure changes, the sum is the sum of the priced figures.
class TF_Rozliczenie_paliwa : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Rozliczenie_paliwa(QWidget* owner);
    ~TF_Rozliczenie_paliwa() override;

    // Fills the editor with the settlement `settlementId` of the active unit, shown in row `row` of
    // the fuel window's list. False when it is no longer stored. Throws DbError.
    bool load(int settlementId, int row, const FuelItem& fuelItem, const SettlementNorms& norms,
              bool readOnly);
    // The settlement as the last save stored it.
    const Settlement& saved() const { return m_settlement; }
    // The settlement loaded and its row in the fuel window's list.
    std::optional<int> settlementId() const { return id; }
    std::optional<int> listRow() const { return item; }

    // --- handlers ---
    // Also refuses a read-only user, whose button is disabled.
    void ZapiszClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void klodkaClick();

private:
    void figureExit(int figure); // ile_kmExit, il_rozruchowExit, czas_pracyExit, czas_postojuExit
    void oblicz_wszystko();
    std::unique_ptr<Ui::TF_Rozliczenie_paliwa> ui;
    enum class Priced { Blank, Litres, BadFigure, BadNorm };
    Priced price(int figure);
    bool figuresUnchanged() const;
    QLineEdit* figureField(int figure) const;
    QLineEdit* amountField(int figure) const;

    Settlement m_settlement;              // as stored
    std::array<QString, 4> m_loadedTexts; // the figures as the editor showed them at loading
    FuelItem m_item;
    SettlementNorms m_norms;
    bool m_readOnly = false;
    SaveGuard m_guard{QStringLiteral("Sprzety_rozliczenia")};
    std::optional<int> id;
    std::optional<int> item;
};
