#pragma once

#include "Page.h"

#include <memory>

namespace Ui {
class ReferralsPage;
}

// The medical-examination referrals of the working year.
class ReferralsPage : public Page
{
    Q_OBJECT
public:
    explicit ReferralsPage(QWidget* parent = nullptr);
    ~ReferralsPage() override;

    std::unique_ptr<Ui::ReferralsPage> ui;
    QString escapeTo() const override;
};
