#pragma once

#include "UnsavedTyping.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
struct Skierowanie;
namespace Ui {
class TF_Skierowanie_edit;
}

// A referral record by hand: a new one of the member the editor's history tab shows, or the date
// and the document and invoice numbers of a listed one. The caller prepares it and shows it
// modally; a save rewrites the caller's list row (or reloads the history after a new record) and
// closes, a failed save keeps the dialog open with the input.
class TF_Skierowanie_edit : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Skierowanie_edit(QWidget* parent = nullptr);
    ~TF_Skierowanie_edit() override;

    // The callers: the member editor's history tab, and the referrals page of the main window.
    enum class Caller { Member, Page };

    // A new referral of member `memberId` (history tab): today's date, the kind to choose.
    void prepareNew(int memberId, const QString& surname, const QString& firstName);
    // The referral `id` shown in row `row` of the caller `forma`, with the row's texts; its kind
    // cannot change.
    void prepareEdit(Caller caller, int referralId, int row, const QString& typeText, const QString& name,
                     const QString& date, const QString& document, const QString& invoice);

    // Writes the referral and closes; a failure is shown and the dialog stays open.
    void ZapiszClick();

    // Escape; "Anuluj" throws the typing away without asking.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class Entry { New, Edit };

    void AnulujClick();

    std::unique_ptr<Ui::TF_Skierowanie_edit> ui;
    // The list row of the caller takes the saved values.
    void followCaller(const Skierowanie& r);
    QLabel* labelOf(QLineEdit* field) const;

    Entry flaga = Entry::New;
    Caller forma = Caller::Member;
    std::optional<int> id; // the referral edited
    int Item = -1;         // its row in the caller's list
    int m_memberId = 0;
    QString m_surname, m_firstName;
    unsaved_typing::Watch* m_typing = nullptr; // the clerk's typing since the dialog opened
};
