#pragma once

#include <QWidget>

#include <memory>

class QPushButton;
struct Skierowanie;
namespace Ui {
class ReferralHistory;
}

// The member editor's "Skierowania" tab: the member's referrals of every year, with new, edit,
// refresh, export and delete. The editor enters it for the member it shows and empties it when it
// closes.
class ReferralHistory : public QWidget
{
    Q_OBJECT
public:
    explicit ReferralHistory(QWidget* parent = nullptr);
    ~ReferralHistory() override;

    // The editor's save button: a read-only view (its button disabled) edits and deletes nothing.
    void setSaveButton(QPushButton* save) { m_save = save; }

    // The tab shows member `memberId`; the list is loaded when it is empty or holds another member's.
    void enter(int memberId, const QString& surname, const QString& firstName);
    // Empties the list.
    void reset();

    void odswiezClick();

    // The row of referral r.id (looked for at `likelyRow` first) takes r's date and numbers.
    void writeRow(int likelyRow, const Skierowanie& r);

signals:
    // "Cofnij": back to the member's data.
    void backRequested();

private:
    void nowe_skierClick();
    void Edytuj_skierClick();
    void UsunClick();
    void EksportujClick();

    std::unique_ptr<Ui::ReferralHistory> ui;
    bool readOnly() const;
    int selectedRow() const;

    QPushButton* m_save = nullptr;
    int m_memberId = 0;
    QString m_surname, m_firstName;
};
