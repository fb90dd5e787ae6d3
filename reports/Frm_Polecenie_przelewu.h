#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class TPolecenie_przelewu;

namespace Ui {
class TF_Polecenie_przelewu;
}

// "Kestrov: Polecenie przelewu": fills in a bank transfer order with the active unit as the payee,
// draws it onto the picture of the blank form, prints it or saves it as a bitmap. Nothing is stored.
class TF_Polecenie_przelewu : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Polecenie_przelewu(QWidget* parent = nullptr);
    ~TF_Polecenie_przelewu() override;

    // The main window's "Polecenie przelewu": while connected, opens the form with the active unit's
    // name, address, postal code and town as the payee; otherwise does nothing.
    static void polecenie_przelewuClick(QWidget* parent);

    // The blank form the orders are drawn on, in the program folder.
    static QString templatePath();

    void GenerujClick();
    void DrukujClick();
    void zapisz_jakoClick();
    void CofnijClick();

    // The renderer of the last order drawn; null before the first.
    const TPolecenie_przelewu* renderer() const { return m_renderer.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TF_Polecenie_przelewu> ui;
    QList<QLineEdit*> payeeFields() const;
    QList<QLineEdit*> payerFields() const;
    // Paints every required field that is blank (or, for the amount, unreadable) red; false when any is.
    bool validate();
    // A group's postal code without a town: the code gets its "-" and the town comes from the code.
    void fillTown(QLineEdit* code, QLineEdit* town);
    void fieldLeft(QLineEdit* field);
    // The rendered order scaled into Image1 at its own proportions.
    void showPicture();

    std::unique_ptr<TPolecenie_przelewu> m_renderer;
};
