#pragma once

#include "ActionReport.h"
#include "ActionStore.h"
#include "Durations.h"

#include <QGroupBox>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
namespace Ui {
class ActionDataGroup;
}

// The action editor's group of the action's own data: its kind and register number, the departure
// and arrival with the duration between them, the place, the commander and the driver. It knows
// nothing of saving: the editor reads it into the action's record and listens to its signals.
class ActionDataGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit ActionDataGroup(QWidget* parent = nullptr);
    ~ActionDataGroup() override;

    // Offers the unit's kinds, commanders, drivers and towns in every combo that is still empty.
    void fillLists();
    // A stored action shows its kind as written; a new one chooses it from the list and adds a
    // description.
    void showKindFor(bool existing);
    // Puts the focus on the kind's field, where an editor opens.
    void focusKind();
    // A new action departs and arrives today, now.
    void startNow();
    // The stored action's fields.
    void showAction(const Akcja& a);
    // The fields into the action's record; the kind as a save writes it.
    void writeTo(Akcja& a, bool isNew) const;
    void writeTo(action_report::Report& r) const;

    // The kind as a save writes it: a new action's chosen kind, a blank and its description; an
    // existing action's kind as it stands.
    QString kindText(bool isNew) const;
    // The kind as the editor shows it: the chosen kind of a new action, else the kind field.
    QString kindShown(bool isNew) const;
    // A saved new action shows its kind as stored.
    void setStoredKind(const QString& kind);
    QString recordNumber() const;
    QString town() const;
    QString address() const;

    // The date "yyyy-MM-dd" and the time of the departure or the arrival, as shown.
    QString actionDate(bool departure) const;
    QString actionTime(bool departure) const;
    // Departure date and time, arrival date and time.
    QStringList timesShown() const;
    // The action's dates, times and duration in the fields of a participant row.
    ParticipantRow actionTimes() const;
    // Nothing while a time is blank or no time of day.
    std::optional<durations::Duration> duration() const;
    void showDuration(const durations::Duration& d);
    QString hours() const;
    QString minutes() const;

    // Paints the required fields that are empty red; true when one is.
    bool paintMissing(bool isNew);
    // A locked action's fields show their data without letting it change.
    void setLocked(bool locked);

    // --- handlers ---
    void cmb_Interwencje_newChange();
    void ch_poza_rejonemClick();
    // godz_wyjazduExit, godz_przyjazduExit: a time that no clock shows leaves the field blank; a
    // time of day is written "HH:mm" and announced with timeSet.
    void godzExit(QLineEdit* field);
    // Runs `step`, which may show a new duration; one that the user's own step changed is told.
    void tellDuration(bool usersStep, const std::function<void()>& step);

signals:
    // The user changed a field (the editor tells the user's changes from its own filling).
    void changed();
    // A time of the departure or the arrival was typed.
    void timesEdited();
    void departureChanged();
    void arrivalChanged();
    // A time left with a time of day in it.
    void timeSet();
    // The duration fields show another value.
    void durationShown();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void connectChanges();
    void fieldEntered(QWidget* field);
    void fieldLeft(QWidget* field);

    std::unique_ptr<Ui::ActionDataGroup> ui;
    QList<QWidget*> m_fields;  // the fields with focus aids
    QList<QWidget*> m_walking; // the fields that Enter leaves for the next one
};
