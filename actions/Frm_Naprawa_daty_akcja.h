#pragma once

#include "ParticipantStore.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class TF_Naprawa_daty_akcja;
}

// Offered when participants of an action were stored with dates not written year-first: "NAPRAW"
// gives every participant of the action the action's own dates, times and duration.
class TF_Naprawa_daty_akcja : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Naprawa_daty_akcja(QWidget* owner);
    ~TF_Naprawa_daty_akcja() override;

    // The action whose participants the repair rewrites: its id, record number and kind.
    void setAction(std::optional<int> actionId, const QString& number, const QString& kind);
    // The action's own times, which the repair writes for every participant.
    void setActionTimes(const participant_store::Times& t) { m_times = t; }

private:
    void Button1Click();

    std::unique_ptr<Ui::TF_Naprawa_daty_akcja> ui;
    std::optional<int> id;
    participant_store::Times m_times;
};
