#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TF_Fendrel;
}

// The window that presents the producer's other program.
class TF_Fendrel : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Fendrel(QWidget* parent = nullptr);
    ~TF_Fendrel() override;

private:
    std::unique_ptr<Ui::TF_Fendrel> ui;
};
