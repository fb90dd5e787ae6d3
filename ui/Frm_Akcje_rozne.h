#pragma once

#include "Picker.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

class QGroupBox;
class QLabel;
class QTreeWidget;
namespace Ui {
class TF_Akcje_rozne;
}

// What a new participant of an action takes from the action editor, as its row shows it.
struct ActionTimes
{
    QString departureDate, departureTime, arrivalDate, arrivalTime, hours, minutes;
};

// The element picker: a check list of the unit's members or equipment items from which the user
// inserts several at once into a list of the window that opened it. The caller gives the mode
// code (`flaga`: "U" participants of an action, "S" equipment of an action, "U2"
// participants of a competition) and the rows to offer (`picker::Rows`), names the ids the
// receiving list holds already and the list itself, and shows the picker modally. It reads the database once,
// when shown, and writes nothing.
class TF_Akcje_rozne : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Akcje_rozne(QWidget* parent = nullptr);
    ~TF_Akcje_rozne() override;

    // --- set by the caller before showing ---
    void setMode(const QString& code);
    // What the list offers: the members' rows in modes "U" and "U2", the items' in mode "S".
    void setRows(std::unique_ptr<picker::Rows> rows);
    // The members or items to leave out: those already in the receiving list.
    void setExcluded(const QList<int>& ids);
    // The list the rows go to; in modes "U" and "S" also the group box whose caption counts them.
    void setTarget(QTreeWidget* list, QGroupBox* group = nullptr);
    // Mode "U": the times a new participant gets, and the action's vehicles to choose from.
    void setActionTimes(const ActionTimes& times);
    void setVehicles(const QStringList& vehicles);

    PickerModel* model() const { return m_model; }
    std::optional<picker::Mode> mode() const { return flaga; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Loads the list; runs once, when the picker is first shown.
    void FormActivate();
    void cmb_typChange();
    void Sprawdz_Zaznaczone();
    void WstawClick();
    // True when the receiving list holds no row of this member or item.
    bool Nie_MA(qint64 id) const;
    void ListaColumnClick(int column);

    std::unique_ptr<Ui::TF_Akcje_rozne> ui;
    void jumpTo(QChar letter);
    void toggle(int row);
    // The column of the receiving list that holds the member's or item's id.
    int targetIdColumn() const;

    std::optional<picker::Mode> flaga; // none for a code that is no mode
    PickerModel* m_model;
    QLabel* m_counter;
    QList<int> m_excluded;
    QPointer<QTreeWidget> m_target;
    QPointer<QGroupBox> m_targetGroup;
    ActionTimes m_times;
    bool m_loaded = false;
    bool m_ascending = false; // the first header click flips it, so it sorts ascending
};
