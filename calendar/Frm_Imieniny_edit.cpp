/*
 * Dialog that edits the important-date text of one day of the year, stored under a "-MM-dd" key.
 * Showing the window or changing the date computes the key, sets the wait cursor and restarts a
 * single-shot timer. When the timer fires, the stored text is read into the editor. Save writes
 * the editor's text under the current key and closes the dialog. `busy` keeps the override cursor
 * to a single level across these steps.
 */
#include "Frm_Imieniny_edit.h"

#include "BusyCursor.h"
#include "CalendarStore.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "Pace.h"
#include "UnsavedTyping.h"
#include "ui_Frm_Imieniny_edit.h"

#include <QKeyEvent>

TF_Imieniny_edit::TF_Imieniny_edit(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Imieniny_edit>())
{
    ui->setupUi(this);
    // No buttons in the title bar: the window closes by its own buttons and keys.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Set before the date signal is connected, so no read starts here; `showEvent` does the first
    // read.
    ui->data->setDate(QDate::currentDate());
    ui->edytor->setStyleSheet(QStringLiteral("QLineEdit:focus { background-color: rgb(255, 255, 204); }"));
    Timer1.setSingleShot(true);
    // Single-shot and restarted on each date change, so quick changes read only the last picked
    // day.
    Timer1.setInterval(pace::ms(100));
    connect(&Timer1, &QTimer::timeout, this, &TF_Imieniny_edit::Timer1Timer);
    connect(ui->data, &QDateEdit::dateChanged, this, &TF_Imieniny_edit::dataChange);
    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Imieniny_edit::ZapiszClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(ui->edytor, &QLineEdit::returnPressed, this, &TF_Imieniny_edit::ZapiszClick);
}

TF_Imieniny_edit::~TF_Imieniny_edit()
{
    // Restores the cursor if the dialog is destroyed while a read is still pending.
    busy(false);
}

void TF_Imieniny_edit::busy(bool on)
{
    // Override cursors stack, so each set needs exactly one restore; the flag prevents a second
    // push.
    if (on == m_busy)
        return;
    m_busy = on;
    if (on)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

void TF_Imieniny_edit::open(QWidget* parent)
{
    TF_Imieniny_edit editor(parent);
    editor.exec();
}

void TF_Imieniny_edit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    busy(true);
    // Example: 15 March gives the key "-03-15".
    id = calendar::nameDayKey(ui->data->date());
    Timer1.start();
}

void TF_Imieniny_edit::dataChange()
{
    id = calendar::nameDayKey(ui->data->date());
    busy(true);
    Timer1.start();
}

void TF_Imieniny_edit::Timer1Timer()
{
    Timer1.stop();
    try {
        const std::optional<calendar::NameDay> day = calendar::nameDay(id);
        // A day without a row shows an empty editor. `setText` clears the modified flag, so loaded
        // text never counts as typing for `reject`.
        ui->edytor->setText(day ? day->Urudzeni.trimmed() : QString());
    } catch (const DbError& e) {
        // The cursor is restored before the error box appears.
        busy(false);
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."),
                            describeDbError(e));
        return;
    }
    busy(false);
}

void TF_Imieniny_edit::ZapiszClick()
{
    try {
        BusyCursor busy;
        // The text is stored untrimmed; on a database error the dialog stays open with the typing
        // kept.
        calendar::setImportantDate(id, ui->edytor->text());
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
                            QStringLiteral("Błąd zapisu!") + format::CRLF + describeDbError(e));
        return;
    }
    accept();
}

void TF_Imieniny_edit::reject()
{
    // The day's stored text is loaded unmodified; only the clerk's typing modifies it.
    if (ui->edytor->isModified() && !unsaved_typing::mayThrowAway())
        return;
    QDialog::reject();
}

void TF_Imieniny_edit::keyPressEvent(QKeyEvent* e)
{
    // Return and Enter that reach the dialog save, instead of going to QDialog's default-button
    // handling.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        ZapiszClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
