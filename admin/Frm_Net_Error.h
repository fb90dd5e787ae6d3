#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

#include <memory>
#include <optional>

#include <functional>

class QLabel;
namespace Ui {
class TF_Net_Error;
}

// The connection test: a unit is active, the local database opens, the hosted database answers.
// Also the window in which the list loaders report a load error; for a member whose dates cannot be
// read it offers to repair them.
class TF_Net_Error : public QDialog
{
    Q_OBJECT
public:
    // exec() returns this when the user chose to end the program (or the repair asks for a restart).
    static constexpr int EndProgramResult = 2;

    explicit TF_Net_Error(QWidget* parent = nullptr);
    ~TF_Net_Error() override;

    // Set up before showing: the connection test (GroupBox1 shown); a load error in Panel1, with
    // czy_zamknac set when leaving asks whether to end the program; the member whose dates failed
    // (id_error, user_error; 0 clears them), with GroupBox1 hidden.
    void prepareTest();
    void prepareError(const QString& error, bool askToEnd);
    void offerRepair(int memberId, const QString& memberName);

    bool isTesting() const { return m_running; }
    // Leaving the window asks whether to end the program (`czy_zamknac`).
    bool asksToEnd() const { return czy_zamknac; }
    // The member whose dates "Spróbuj naprawić błąd" repairs (`id_error`); empty when none is offered.
    std::optional<int> memberToRepair() const { return id_error; }

signals:
    // The tests have run to their end with this many failed lines.
    void testsFinished(int failures);

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void TestClick();
    void napraw_bladClick();
    void AnulujClick();
    // The explanation of a failed line (1-3).
    void Img_eClick(int line);

private:
    std::unique_ptr<Ui::TF_Net_Error> ui;
    QLabel* lineLabel(int line) const;
    QLabel* okPicture(int line) const;
    QLabel* errorPicture(int line) const;
    void paintGrey(int line);
    void pointAt(int line);
    void showResult(int line, bool ok, const QString& description);
    void summarize();
    void nextStep();

    bool czy_zamknac = true;
    std::optional<int> id_error; // the member whose dates could not be read
    bool m_running = false;
    bool m_cursor = false;
    int m_failures = 0;
    QString m_descriptions[4];
    QList<QPair<int, std::function<void()>>> m_plan;
    int m_step = 0;
};

// "Narzędzia" → "Testy połączenia": the test window; ends the program when the user asks to.
void openConnectionTest(QWidget* parent);

// A list loader (equipment, competitions, actions) could not load its list: the window with
// "Błąd: " + the error; leaving it asks whether to end the program.
void showLoadError(QWidget* parent, const QString& error);

// The members list could not be loaded. When the error is a date that cannot be read
// (member_dates::isDateError) and `memberId` names the member, the window offers to repair that
// member's dates; `memberName` is his surname, a blank and his first name.
void showMembersLoadError(QWidget* parent, const QString& error, int memberId = 0,
                          const QString& memberName = QString());
