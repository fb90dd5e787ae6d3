#pragma once

#include "Page.h"

#include <memory>

namespace Ui {
class LogPage;
}

// The log of the unit's changes, by day, period or month.
class LogPage : public Page
{
    Q_OBJECT
public:
    explicit LogPage(QWidget* parent = nullptr);
    ~LogPage() override;

    std::unique_ptr<Ui::LogPage> ui;

    QLineEdit* searchEdit() const override;

    // Offers the data years in the year filter once, with the working year chosen.
    void offerYears(const QStringList& years, const QString& workingYear);
};
