#pragma once

#include "UnsavedTyping.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TF_Zarzad_daty;
}

// Corrects the dates of a board term; the current term has only its start date.
class TF_Zarzad_daty : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Zarzad_daty(QWidget* parent = nullptr);
    ~TF_Zarzad_daty() override;

    // The term `idZarzad` of the terms list, with its dates as the list shows them; an end date of
    // "---" (the current term) hides the end date.
    void prepare(int idZarzad, const QString& from, const QString& to);
    int termId() const { return id; }

    // The dates as the terms list shows them after "Zmień".
    QString from() const;
    QString to() const;

    // Escape and the window's close; "Anuluj" throws the typing away without asking.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Writes the dates and closes; a failure is shown and the dialog stays open.
    void ZmienClick();

    std::unique_ptr<Ui::TF_Zarzad_daty> ui;
    int id = 0;
    unsaved_typing::Watch* m_typing = nullptr; // the clerk's typing since the dialog opened
};
