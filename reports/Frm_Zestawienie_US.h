#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
namespace Ui {
class TF_Zestawienie_US;
}

// "Ogólny raport roczny": the general annual report of one data year of the active unit, with up to
// seven chosen sections, printed or handed to the word processor.
class TF_Zestawienie_US : public QDialog
{
    Q_OBJECT
public:
    // The outputs of cmb_ex.
    enum Output { Printout, WordProcessor };

    explicit TF_Zestawienie_US(QWidget* owner = nullptr);
    ~TF_Zestawienie_US() override;

    // Creates the form over `owner`, shows it modally and frees it.
    static void open(QWidget* owner);

    // The seven section boxes in the document's order.
    QList<QCheckBox*> boxes() const;

    // --- handlers ---
    void et_zazClick();
    void Label3Click();
    void GenerujClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::unique_ptr<Ui::TF_Zestawienie_US> ui;
};
