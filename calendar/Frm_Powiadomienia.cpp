/*
 * Sends one e-mail to each member ticked in a list of recipients. Shortly after the first show a
 * single-shot timer loads the list from notifications::recipients under a wait cursor; a ticked
 * row is drawn in bold, whether ticked by mouse, double-click or the context menu. Sending checks
 * the subject, the body and that at least one row is ticked, offers to stop for a Gmail sender,
 * then sends once per ticked address and writes each result to the report box. Closing after
 * typing asks before the text is thrown away; Powiadomieniaemail1Click opens the window only once
 * an SMTP password is stored.
 */
#include "Frm_Powiadomienia.h"

#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "FormKeys.h"
#include "Format.h"
#include "Frm_Ustawienia.h"
#include "Notifications.h"
#include "Pace.h"
#include "Page.h"
#include "Shell.h"
#include "WorkingState.h"
#include "ui_Frm_Powiadomienia.h"

#include <QKeyEvent>
#include <QMenu>
#include <QToolTip>

namespace {

// Column indexes of Lista; the tick box lives in TickColumn.
enum Column { TickColumn, NameColumn, AddressColumn };
enum Tick { TickAll, UntickAll, Invert };

const QString MailHelp = QStringLiteral("Mail.htm");

} // namespace

TF_Powiadomienia::TF_Powiadomienia(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Powiadomienia>())
{
    ui->setupUi(this);
    new FormKeys(this, [this] { pomocClick(); });
    setObjectName(QStringLiteral("F_Powiadomienia"));
    // The load runs from the event loop after showEvent returns, so the window is up before the
    // recipients are queried.
    Timer1.setSingleShot(true);
    Timer1.setInterval(pace::ms(100));
    connect(&Timer1, &QTimer::timeout, this, &TF_Powiadomienia::Timer1Timer);

    Page::setColumnWidths(ui->Lista, {20, 300, 300});
    // Messages start with Normal priority.
    ui->cmb_prio->setCurrentIndex(notifications::Normal);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_popup->addActions({ui->Zaznaczwszystkich1, ui->Odznaczwszystkich1, ui->Odwrzaznaczenie1});
    connect(ui->Lista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(ui->Lista->viewport()->mapToGlobal(pos)); });
    connect(ui->Zaznaczwszystkich1, &QAction::triggered, this, [this] { tickAll(TickAll); });
    connect(ui->Odznaczwszystkich1, &QAction::triggered, this, [this] { tickAll(UntickAll); });
    connect(ui->Odwrzaznaczenie1, &QAction::triggered, this, [this] { tickAll(Invert); });
    // A double-click flips the tick of the current row.
    connect(ui->Lista, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (QTreeWidgetItem* row = ui->Lista->currentItem())
            setTicked(row, row->checkState(TickColumn) != Qt::Checked);
    });
    // A tick set with the mouse on the box is drawn in bold as well.
    connect(ui->Lista, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
        // itemChanged fires for edits in any column; only the tick column is restyled. setTicked
        // blocks the list's signals, so its own setCheckState does not come back here.
        if (column == TickColumn)
            setTicked(row, row->checkState(TickColumn) == Qt::Checked);
    });

    connect(ui->SpeedButton1, &QPushButton::clicked, this, &TF_Powiadomienia::SpeedButton1Click);
    connect(ui->Anuluj, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Powiadomienia::pomocClick);
    connect(ui->szukaj_zal, &QToolButton::clicked, this, &TF_Powiadomienia::szukaj_zalClick);
    for (QWidget* field : {static_cast<QWidget*>(ui->Temat), static_cast<QWidget*>(ui->Zal),
                           static_cast<QWidget*>(ui->Memo_mail)})
        field->installEventFilter(this);
    // Tracks typing so reject can ask; SpeedButton1Click resets it after a send.
    m_typing = new unsaved_typing::Watch(this);
}

TF_Powiadomienia::~TF_Powiadomienia() = default;

void TF_Powiadomienia::Powiadomieniaemail1Click(QWidget* owner)
{
    // Without an SMTP password the window does not open; the clerk can go to the mail settings
    // instead.
    if (!state().Password_SMTP.isEmpty()) {
        TF_Powiadomienia form(owner);
        form.exec();
        return;
    }
    if (Dialogs::messageBox(
            owner, QMessageBox::Warning, QStringLiteral("Ustawienia poczty..."),
            QStringLiteral("Aby powiadomienia e-mail były aktywne najpierw musisz zapisać dane "
                           "poczty SMTP (poczta wychodząca)") +
                format::CRLF + QStringLiteral("Czy uruchomić okno ustawień poczty?"),
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        settingsForm()->showOnGroup(QStringLiteral("3"));
}

void TF_Powiadomienia::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Loads only on a show the program asked for, while no load is pending and the list is empty,
    // so showing it again keeps the loaded list and its ticks.
    if (!e->spontaneous() && !Timer1.isActive() && ui->Lista->topLevelItemCount() == 0) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        Timer1.start();
    }
}

void TF_Powiadomienia::hideEvent(QHideEvent* e)
{
    // Closed before the list loaded: the busy cursor goes with the load.
    if (Timer1.isActive()) {
        Timer1.stop();
        QGuiApplication::restoreOverrideCursor();
    }
    QDialog::hideEvent(e);
}

void TF_Powiadomienia::Timer1Timer()
{
    Timer1.stop();
    try {
        Laduj_maile();
    } catch (const DbError& e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::showDbError(e);
        return;
    }
    QGuiApplication::restoreOverrideCursor();
}

void TF_Powiadomienia::Laduj_maile()
{
    // Signals are blocked and painting is off while the list is rebuilt as one batch.
    QSignalBlocker quiet(ui->Lista);
    ui->Lista->setUpdatesEnabled(false);
    ui->Lista->clear();
    const auto found = notifications::recipients(state().NIP_ID);
    QList<QTreeWidgetItem*> rows;
    for (const notifications::Recipient& r : found) {
        auto* row = new QTreeWidgetItem(QStringList{QString(), r.name, r.address});
        // Every row starts unticked, so a reload drops earlier ticks.
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(TickColumn, Qt::Unchecked);
        rows.append(row);
    }
    ui->Lista->addTopLevelItems(rows);
    ui->Lista->setUpdatesEnabled(true);
}

void TF_Powiadomienia::setTicked(QTreeWidgetItem* row, bool ticked)
{
    // Blocked so the check change does not fire itemChanged and call this again.
    QSignalBlocker quiet(ui->Lista);
    row->setCheckState(TickColumn, ticked ? Qt::Checked : Qt::Unchecked);
    QFont font = ui->Lista->font();
    font.setBold(ticked);
    // Bold is set in every column, so the whole row stands out.
    for (int c = 0; c < ui->Lista->columnCount(); ++c)
        row->setFont(c, font);
}

void TF_Powiadomienia::tickAll(int how)
{
    for (int i = 0; i < ui->Lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ui->Lista->topLevelItem(i);
        const bool now = row->checkState(TickColumn) == Qt::Checked;
        // TickAll ticks every row and UntickAll clears every row; Invert ticks a row that was
        // clear and clears one that was ticked.
        setTicked(row, how == TickAll || (how == Invert && !now));
    }
}

void TF_Powiadomienia::report(const QString& line)
{
    ui->mem->appendPlainText(line);
}

void TF_Powiadomienia::SpeedButton1Click()
{
    // The report is cleared on each attempt, even one stopped by the checks below.
    ui->mem->clear();
    if (ui->Temat->text().trimmed().isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Wpisz tamat..."),
                            QStringLiteral("Pole: Temat wiadomości nie może być puste"));
        ui->Temat->setFocus();
        return;
    }
    // Unlike the subject, the body is not trimmed, so whitespace alone passes.
    if (ui->Memo_mail->toPlainText().isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Wpisz treść..."),
                            QStringLiteral("Nic nie wpisano w treści wiadomości"));
        ui->Memo_mail->setFocus();
        return;
    }
    QList<QTreeWidgetItem*> ticked;
    for (int i = 0; i < ui->Lista->topLevelItemCount(); ++i) {
        if (ui->Lista->topLevelItem(i)->checkState(TickColumn) == Qt::Checked)
            ticked.append(ui->Lista->topLevelItem(i));
    }
    if (ticked.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Wybierz..."),
                            QStringLiteral("Nie zaznaczono żadnego członka do wysłania waidomości"));
        ui->Lista->setFocus();
        return;
    }
    // Answering Yes stops the sending; No goes on.
    if (notifications::isGmail(state().Email_SMTP) &&
        Dialogs::messageBox(
            this, QMessageBox::Warning, QStringLiteral("Poczta informacje"),
            QStringLiteral("UWAGA! Próbujesz wysłać pocztę za pomocą gmail") + format::CRLF +
                QStringLiteral("Ze względu na to, że firma Google stosuje dodatkowe zabezpieczenia przy "
                               "wysyłaniu poczty istnieje duże prawdopodobieństwo, że poczta nie zostanie "
                               "wysłana") +
                format::CRLF +
                QStringLiteral("Najlepiej w ustawieniach zmień usugodawcę na innego np. Onet, Interia") +
                format::CRLF + QStringLiteral("Czy przerwać wysyłanie poczty?"),
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        return;

    BusyCursor busy;
    // Addresses are sent one after another through mail_do; a failure is reported and the loop
    // goes on to the next.
    for (QTreeWidgetItem* row : ticked) {
        mail_do = row->text(AddressColumn);
        Wyslij_Mail();
    }
    report(QStringLiteral("KONIEC RAPORTU WYSYŁANIA"));
    // After a send, closing does not ask about the typed text, even when every send failed.
    m_typing->reset();
}

void TF_Powiadomienia::reject()
{
    if (m_typing->typed() && !unsaved_typing::mayThrowAway())
        return;
    QDialog::reject();
}

bool TF_Powiadomienia::Wyslij_Mail()
{
    notifications::Composition c;
    c.subject = ui->Temat->text();
    const QString text = ui->Memo_mail->toPlainText();
    // The body goes out as lines split on newlines; an empty body gives no lines.
    c.lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    c.attachment = ui->Zal->text();
    c.priority = ui->cmb_prio->currentIndex();
    const QString& address = mail_do;
    QString error;
    const bool sent =
        mail::send(notifications::account(), notifications::message(c, state().Email_SMTP, address), &error);
    report(sent ? notifications::sentLine(address) : notifications::failedLine(address, error));
    report(notifications::separatorLine());
    return sent;
}

void TF_Powiadomienia::szukaj_zalClick()
{
    ui->Zal->setText(Dialogs::openFileName(this, QStringLiteral("Załącznik"), QString(),
                                           QStringLiteral("Wszystkie pliki (*)")));
}

void TF_Powiadomienia::pomocClick()
{
    Documents::Pokaz_pomoc(MailHelp);
}

bool TF_Powiadomienia::eventFilter(QObject* watched, QEvent* e)
{
    // Focus colours the subject and the attachment fields and their labels; the body takes the
    // tooltip background and a blue label while focused.
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        const bool in = e->type() == QEvent::FocusIn;
        if (watched == ui->Temat)
            colours::focusColours(ui->Temat, ui->et_Temat, in, colours::windowColour());
        else if (watched == ui->Zal)
            colours::focusColours(ui->Zal, ui->et_Zal, in, colours::windowColour());
        else if (watched == ui->Memo_mail) {
            colours::setColour(ui->Memo_mail, QPalette::Base,
                               in ? QToolTip::palette().color(QPalette::ToolTipBase)
                                  : colours::windowColour());
            colours::setColour(ui->et_Memo_mail, QPalette::WindowText, in ? colours::Blue : colours::Black);
        }
    }
    // The filter only restyles and never consumes the event.
    return QDialog::eventFilter(watched, e);
}
