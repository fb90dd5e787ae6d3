#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks a user who logged in with a mailed temporary password for a password of his own, before
// anything else of the program opens. OK is taken only for a new password that is not blank, is
// typed the same twice, and is not the temporary password itself.
class NewPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    NewPasswordDialog(QWidget* parent, const QString& user, const QString& temporary);

    // The password typed twice; valid once the dialog was accepted.
    QString password() const;

    void accept() override;

private:
    QString m_temporary;
    QLineEdit* m_password;
    QLineEdit* m_repeated;
};
