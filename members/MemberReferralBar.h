#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace referral {
enum class Outcome;
enum class Template;
struct Person;
} // namespace referral
namespace Ui {
class MemberReferralBar;
}

// The member editor's row of referrals: the template chosen, the printout, and whether the
// printout is recorded for the member.
class MemberReferralBar : public QWidget
{
    Q_OBJECT
public:
    explicit MemberReferralBar(QWidget* parent = nullptr);
    ~MemberReferralBar() override;

    // Who the referrals are for: the stored member's id and the member as the editor shows him.
    void setMember(std::function<int()> id, std::function<referral::Person()> person);
    void setPrintEnabled(bool on);
    // The settings remember the template chosen last.
    void rememberTemplate();

private:
    void drukuj_skierowanieClick();
    void cmb_szabChange(int index);

    // The printout of the template recorded for the member and the computer's year.
    referral::Outcome Zapisz_Skierowanie(referral::Template t);

    std::unique_ptr<Ui::MemberReferralBar> ui;
    std::function<int()> m_id;
    std::function<referral::Person()> m_person;
};
