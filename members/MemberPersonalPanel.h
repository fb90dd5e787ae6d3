#pragma once

#include "MemberSheet.h"
#include "MemberStore.h"

#include <QGroupBox>

#include <memory>
#include <utility>

class QDate;
class RecordEditor;
namespace referral {
struct Person;
}
namespace Ui {
class MemberPersonalPanel;
}

// The member editor's " Dane osobowe ": names, birth, the PESEL and NIP numbers, the identity
// card, the group and the membership card.
class MemberPersonalPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit MemberPersonalPanel(QWidget* parent = nullptr);
    ~MemberPersonalPanel() override;

    // Joins the editor: its change mark, the focus aids of the fields.
    void setEditor(RecordEditor* editor);

    // The text fields and the columns they fill.
    QList<std::pair<QString, QWidget*>> textFields() const;
    QString surname() const;
    QString firstName() const;
    void focusSurname();

    void load(const Czlonek& c, const QDate& born);
    void write(Czlonek& c) const;
    void writeSheet(member_sheet::Fields& f) const;
    void writePerson(referral::Person& p) const;
    // The birth date of a new member (today) without his age.
    void prepareNew();
    // A new opening: no age, the first group.
    void openNew();
    void clear();
    // Paints the empty required fields red; true when one is empty.
    bool markMissing(bool withFather);
    void unfold();

private:
    void Data_urodzeniaExit();
    void PESELExit();
    void NIPExit();
    void Ukryj1Click();

    std::unique_ptr<Ui::MemberPersonalPanel> ui;
    RecordEditor* m_editor = nullptr;
};
