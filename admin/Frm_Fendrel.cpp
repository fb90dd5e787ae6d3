/*
 * Shows the dialog built by the generated form; its Zamknij button closes it as accepted.
 */
#include "Frm_Fendrel.h"

#include "ui_Frm_Fendrel.h"

#include <QPushButton>

TF_Fendrel::TF_Fendrel(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_Fendrel>())
{
    ui->setupUi(this);
    connect(ui->Zamknij, &QPushButton::clicked, this, &QDialog::accept);
}

TF_Fendrel::~TF_Fendrel() = default;
