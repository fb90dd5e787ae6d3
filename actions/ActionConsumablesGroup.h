#pragma once

#include "ActionReport.h"
#include "ActionStore.h"

#include <QGroupBox>

#include <memory>

namespace Ui {
class ActionConsumablesGroup;
}

// The action editor's group of what the action used up: water, foam concentrate, sorbent and
// dispersant, each typed with a decimal comma or left blank.
class ActionConsumablesGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit ActionConsumablesGroup(QWidget* parent = nullptr);
    ~ActionConsumablesGroup() override;

    // The stored amounts: nothing shown for none.
    void showAction(const Akcja& a);
    // The amounts into the record; a blank field is none. Call it after areNumbers.
    void writeTo(Akcja& a) const;
    // The amounts as typed.
    void writeTo(action_report::Report& r) const;
    // True when every field holds a number or nothing; else shows the message naming the first
    // field that does not and puts the focus there.
    bool areNumbers();
    void setLocked(bool locked);

signals:
    // The user changed an amount.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::unique_ptr<Ui::ActionConsumablesGroup> ui;
    QList<QWidget*> m_fields;
};
