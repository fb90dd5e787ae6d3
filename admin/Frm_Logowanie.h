#pragma once

#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
namespace users {
struct User;
}
class QTimer;

namespace Ui {
class TF_Logowanie;
}

// The login dialog: the person at the keyboard picks one of the account's users and types that
// user's password. It can be left only by logging in or by ending the program.
class TF_Logowanie : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Logowanie(QWidget* parent);
    ~TF_Logowanie() override;

    // Adds a name to the user list unless it is there already.
    void addUserName(const QString& name);
    // The user list (cmb_users), which the login start fills.
    QComboBox* userList() const;
    // The mark `flaga`: set when the program's start shows the dialog.
    void setFlaga(bool on) { flaga = on; }
    bool shownAtStart() const { return flaga; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Closing the window asks as the Anuluj button does.
    void reject() override;

private slots:
    void OKClick();
    void AnulujClick();
    void Zapomnialem_haslaClick();
    void pomocClick();
    void about_kstvClick();
    void et_passClick();
    void cmb_usersChange();

private:
    std::unique_ptr<Ui::TF_Logowanie> ui;
    void FormActivate();
    void hasloChange();
    // After wrong passwords the chosen user may have to wait: OK waits with a countdown.
    void refreshWait();
    void setPasswordColour(const QColor& c);
    // A wrong password, or a user who may not log in: the dialog stays for another try.
    void refuseLogin(const QString& name);
    // After a login with a mailed temporary password: the user's own new password in its place, and
    // the user as read again then. Nothing when the user gave none, may no longer log in, or the
    // temporary password was used or lapsed meanwhile.
    std::optional<users::User> exchangeTemporaryPassword(const users::User& user, const QString& temporary);
    // Tells when the last reminder mail went, to a request that comes too soon after it.
    void showSentRecently(const QString& name, const QString& address, const QString& lastSent);

    QTimer* m_waitTimer;
    bool flaga = false;
};

// The login dialog while it is shown; the user writer adds new users of the account to its list.
extern TF_Logowanie* F_Logowanie;
