#pragma once

#include "MemberSheet.h"
#include "MemberStore.h"

#include <QGroupBox>

#include <memory>
#include <utility>

class RecordEditor;
namespace referral {
struct Person;
}
namespace Ui {
class MemberContactPanel;
}

// The member editor's " Dane kontaktowe ": the address with the town offered for the postal code,
// the bank account, the telephones and the e-mail address with its link.
class MemberContactPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit MemberContactPanel(QWidget* parent = nullptr);
    ~MemberContactPanel() override;

    // Joins the editor: its change mark, the focus aids of the fields.
    void setEditor(RecordEditor* editor);

    // The text fields and the columns they fill.
    QList<std::pair<QString, QWidget*>> textFields() const;
    // Whether the town is offered for a postal code, as the settings say.
    void showTownHint();
    // Blank or with an "@".
    bool emailValid() const;
    void focusEmail();
    // The address, postal code and town joined by "+" for the map.
    QString mapAddress() const;

    void load(const Czlonek& c);
    void write(Czlonek& c) const;
    void writeSheet(member_sheet::Fields& f) const;
    void writePerson(referral::Person& p) const;
    // Everything but the bank account.
    void clear();
    void clearAccount();
    void unfold();

signals:
    // The settings were shown: the editor prepares its captions again.
    void settingsShown();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void kodExit();
    void et_mail2Click();
    void et_pocztaClick();
    void ukryj2Click();

    std::unique_ptr<Ui::MemberContactPanel> ui;
    RecordEditor* m_editor = nullptr;
};
