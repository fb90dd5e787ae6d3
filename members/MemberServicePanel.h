#pragma once

#include "MemberSheet.h"
#include "MemberStore.h"
#include "ReminderPanel.h"

#include <QDate>
#include <QGroupBox>

#include <memory>
#include <optional>
#include <utility>

class RecordEditor;
namespace Ui {
class MemberServicePanel;
}

// The member editor's " Dane służbowe ": the kind, the function, the service dates, the medical
// and psychological examinations and the driving rights, each with its reminder and countdown.
class MemberServicePanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit MemberServicePanel(QWidget* parent = nullptr);
    ~MemberServicePanel() override;

    // The stored dates of a member, read before anything is shown.
    struct Dates
    {
        QDate serviceStart, medical, psychological, licence;
        std::optional<QDate> serviceEnd;
    };

    // Joins the editor: its change mark and filling flag, the focus aids of the fields.
    void setEditor(RecordEditor* editor);

    // The text fields and the columns they fill.
    QList<std::pair<QString, QWidget*>> textFields() const;
    // Offers the unit's member kinds once the settings have them.
    void fillKinds();
    // May command callouts.
    bool commands() const;
    QString function() const;

    // `servicePrefix` is the text before the length of service.
    void load(const Czlonek& c, const Dates& dates, const QString& servicePrefix);
    void write(Czlonek& c) const;
    void writeSheet(member_sheet::Fields& f) const;
    // A new member: dates today, boxes unticked, the reminder panels as the settings allow.
    void prepareNew();
    // A new opening: no countdowns, the driving rights unticked, the first kind.
    void openNew();
    // Another new member after a save: the switches and the reminder panels start again.
    void restartNew();
    void clear();
    void refreshVisibility();
    // The countdowns as the editor shows them on activation.
    void showCountdowns();
    // Paints the empty required fields red; true when one is empty.
    bool markMissing();
    void unfold();

signals:
    // The reminder settings were offered and taken: the editor prepares its captions again.
    void settingsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Data_slozbyExit();
    void Data_bad_lekarskieChange();
    void Data_bad_psychologChange();
    void D_uprawnieniaChange();
    void Panel_bad_lekarskieClick(ReminderPanel* panel);
    void uprawnieniaClick();
    void ch_koniec_sluzbyClick();
    void ch_prawo_jazdyClick();
    void ch_funkcjaClick();
    void ukryj3Click();

    void setPanels(ReminderPanel::State panelState, bool byClick);

    std::unique_ptr<Ui::MemberServicePanel> ui;
    RecordEditor* m_editor = nullptr;
};
