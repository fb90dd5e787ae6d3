#pragma once

#include <QDialog>

#include <memory>

class QProgressBar;
namespace Ui {
class TF_Zestawienie_roczne;
}

// "Zestawienie roczne...": the annual activity summary of one data year of the active unit, printed,
// handed to the word processor or opened in the web browser.
class TF_Zestawienie_roczne : public QDialog
{
    Q_OBJECT
public:
    // The export formats of cmb_ex.
    enum Format { WordProcessor, WebPage };

    explicit TF_Zestawienie_roczne(QWidget* owner = nullptr);
    ~TF_Zestawienie_roczne() override;

    // Creates the form over `owner` under the busy cursor, shows it modally and frees it.
    static void open(QWidget* owner);

    // --- handlers ---
    void r_exportClick();
    void r_drukClick();
    void GenerujClick();

private:
    std::unique_ptr<Ui::TF_Zestawienie_roczne> ui;
    QList<QProgressBar*> bars() const;
    void hideBars();
};
