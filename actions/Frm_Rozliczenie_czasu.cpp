/*
 * The time-accounting window. The clerk picks a period (a month of the working year or a date
 * range), optionally ticks action kinds in a list, sets an hourly rate and print options, and
 * starts a run. The run executes on a worker thread with its own cloned database connection. The
 * worker writes m_total, m_progress, m_result and m_error; a 50 ms timer copies the progress into
 * the bar, and runEnded, back on the GUI thread, waits for the thread and then turns the result
 * into an equivalent request that is printed or exported to a word processor. Stop requests go
 * through m_control: Stop asks, the worker's callback queues askStop, and the clerk's answer
 * either finishes or resumes the run.
 */
#include "Frm_Rozliczenie_czasu.h"

#include "BusyCursor.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "FormKeys.h"
#include "Format.h"
#include "Pace.h"
#include "SettlementOptions.h"
#include "UnsavedTyping.h"
#include "WorkingState.h"
#include "ui_Frm_Rozliczenie_czasu.h"

#include <QDate>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QSqlError>
#include <QStyle>
#include <QStyleOptionButton>
#include <QThread>

#include <stdexcept>

namespace {

// The check box caption. setAmountCaption measures it to place the rate edit right after it.
const QString AmountCaption = QStringLiteral("Dodaj ekwiwalent");
const QColor FocusYellow(255, 255, 204);
const QString NoDataCaption = QStringLiteral("Brak danych...");
// Shown by finishRun when the run finds no member to settle.
const QString NoDataText = QStringLiteral(
    "We wskazanym przedziale dat, nie znaleziono żadnych wpisów do rozliczenia czasu pracy\r\nlub nie "
    "wprowadzono żadnego uczesnika akcji - wyjazdu do rozliczenia");

// Blue marks the chosen button of a radio pair, black the other one.
void paintCaption(QWidget* w, bool blue)
{
    w->setStyleSheet(blue ? QStringLiteral("color: blue;") : QStringLiteral("color: black;"));
}

} // namespace

TF_Rozliczenie_czasu::TF_Rozliczenie_czasu(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Rozliczenie_czasu>())
{
    ui->setupUi(this);
    // FormKeys is given the callback that opens this window's help page.
    new FormKeys(this, [this] { Documents::Pokaz_pomoc(QStringLiteral("akcje_rozlicz.htm")); });
    // A fixed-size dialog with only a title bar: no minimise, maximise or resize.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);

    // The rate edit sits over the blanks of the check box's caption, before its "zł/h".
    ui->Kwota->setParent(ui->ch_roboczo_godzina);
    // Hidden until ch_roboczo_godzina is ticked; setAmountCaption then shows and places it.
    ui->Kwota->hide();

    // The pop-up menu of lista_akcje. Its actions carry object names but are wired by the lambdas
    // below.
    m_kindsMenu = new QMenu(this);
    QAction* all = m_kindsMenu->addAction(QStringLiteral("Zaznacz wszystkie"));
    all->setObjectName(QStringLiteral("zaz_wsz"));
    QAction* none = m_kindsMenu->addAction(QStringLiteral("Odznacz wszystkie"));
    none->setObjectName(QStringLiteral("odz_wsz"));
    m_kindsMenu->addSeparator();
    QAction* reload = m_kindsMenu->addAction(QStringLiteral("Odśwież listę"));
    reload->setObjectName(QStringLiteral("ods_lista"));
    connect(all, &QAction::triggered, this, [this] { setAllTicks(true); });
    connect(none, &QAction::triggered, this, [this] { setAllTicks(false); });
    // Reloading clears the list first, so every tick the clerk made is lost.
    connect(reload, &QAction::triggered, this, [this] {
        BusyCursor busy;
        Laduj_Akcje();
    });
    connect(ui->lista_akcje, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_kindsMenu->popup(ui->lista_akcje->viewport()->mapToGlobal(at)); });
    // A double click toggles the row's tick, the same as clicking its box.
    connect(ui->lista_akcje, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });

    // Single-shot on purpose: Timer1Timer restarts it itself after each blink, until m_blinks
    // reaches its limit.
    m_timer1.setInterval(pace::ms(200));
    m_timer1.setSingleShot(true);
    connect(&m_timer1, &QTimer::timeout, this, &TF_Rozliczenie_czasu::Timer1Timer);
    m_progressTimer.setInterval(pace::ms(50));
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        const int total = m_total.load();
        // startRun sets m_total to -1, and the worker sets it only after loading its rows. Until
        // then the bar keeps what showProgress set.
        if (total < 0)
            return;
        // qMax keeps the maximum at 1 or more. A run with zero rows then shows an empty bar rather
        // than Qt's busy indicator, which a 0..0 range gives.
        ui->Pasek->setMaximum(qMax(total, 1));
        ui->Pasek->setValue(m_progress.load());
        ui->Panel_pas_tekst->setText(
            QStringLiteral("Analiza rekordu: %1 z %2").arg(m_progress.load()).arg(total));
    });

    // Only one button of each exclusive pair is connected; its toggled signal fires whichever way
    // the pair switches.
    connect(ui->r_m, &QRadioButton::toggled, this, &TF_Rozliczenie_czasu::periodModeChanged);
    connect(ui->r_wybr_akcje, &QRadioButton::toggled, this, &TF_Rozliczenie_czasu::kindsModeChanged);
    connect(ui->cmb_miesiac, &QComboBox::currentIndexChanged, this, &TF_Rozliczenie_czasu::periodChanged);
    connect(ui->D1, &QDateEdit::dateChanged, this, &TF_Rozliczenie_czasu::periodChanged);
    connect(ui->D2, &QDateEdit::dateChanged, this, &TF_Rozliczenie_czasu::periodChanged);
    connect(ui->ods, &QPushButton::clicked, this, &TF_Rozliczenie_czasu::odsClick);
    connect(ui->ch_roboczo_godzina, &QCheckBox::toggled, this, [this] {
        setAmountCaption();
        markChanged();
    });
    // Any change to an option, by code or by the clerk, sets the changed mark that AnulujClick
    // uses to decide whether to write the file.
    for (QCheckBox* box : {ui->ch1, ui->ch_rozszerzony, ui->ch_suma})
        connect(box, &QCheckBox::toggled, this, &TF_Rozliczenie_czasu::markChanged);
    connect(ui->Kwota, &QLineEdit::textChanged, this, &TF_Rozliczenie_czasu::markChanged);
    // textEdited and clicked fire only for the clerk's own input, so options loaded by code never
    // count as unsaved typing in reject.
    connect(ui->Kwota, &QLineEdit::textEdited, this, [this] { m_optionsTyped = true; });
    for (QCheckBox* box : {ui->ch_roboczo_godzina, ui->ch1, ui->ch_rozszerzony, ui->ch_suma})
        connect(box, &QCheckBox::clicked, this, [this] { m_optionsTyped = true; });
    connect(ui->Drukuj, &QPushButton::clicked, this, &TF_Rozliczenie_czasu::DrukujClick);
    connect(ui->SpeedButton1, &QPushButton::clicked, this, &TF_Rozliczenie_czasu::SpeedButton1Click);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_Rozliczenie_czasu::AnulujClick);
    connect(ui->btn_Stop, &QPushButton::clicked, this, &TF_Rozliczenie_czasu::btn_StopClick);
    connect(ui->pomoc, &QToolButton::clicked, this,
            [] { Documents::Pokaz_pomoc(QStringLiteral("akcje_rozlicz.htm")); });
    // The filter recolours these two edits on focus in and out.
    ui->Kwota->installEventFilter(this);
    ui->Memo2->installEventFilter(this);

    // With an options file present, the working state's copy is used unless its rate is -1, which
    // marks it as not yet read; in that case the file itself is read. The rate box is ticked
    // exactly when a rate text is present.
    m_blinks = 0;
    if (QFile::exists(settlement::optionsPath())) {
        const WorkingState& s = state();
        if (s.Stawka_ekwiwalentu != -1.0f) {
            ui->Kwota->setText(format::number(s.Stawka_ekwiwalentu, QStringLiteral("#0.00")));
            ui->ch1->setChecked(s.Naglowek_jednostki != 0);
            ui->ch_rozszerzony->setChecked(s.Wniosek_rozszerzony != 0);
            ui->ch_suma->setChecked(s.Podsumowanie_godzin != 0);
        } else {
            Kwota_Odczyt();
        }
        ui->ch_roboczo_godzina->setChecked(!ui->Kwota->text().trimmed().isEmpty());
    }
    const QDate today = QDate::currentDate();
    // Month indices run from 0, so January is index 0.
    ui->cmb_miesiac->setCurrentIndex(today.month() - 1);
    ui->D1->setDate(today);
    ui->D2->setDate(today);
    setAmountCaption();
    // The loading above fired markChanged; clearing the mark here makes only later changes count.
    m_changed = 0;
}

TF_Rozliczenie_czasu::~TF_Rozliczenie_czasu()
{
    // A running worker writes into this object's members, so it is told to finish and is waited
    // for before they go.
    if (m_thread) {
        m_control.finish();
        m_thread->wait();
    }
}

void openTimeAccounting(QWidget* owner)
{
    // Modal, on the stack: the window is destroyed when exec returns.
    TF_Rozliczenie_czasu window(owner);
    window.exec();
}

// --- options ---------------------------------------------------------------------------------------

void TF_Rozliczenie_czasu::Kwota_Odczyt()
{
    // The controls' current values go in; whatever read leaves in o goes back into the controls,
    // and only then is any error reported.
    settlement::Options o{ui->Kwota->text(), ui->ch1->isChecked(), ui->ch_rozszerzony->isChecked(),
                          ui->ch_suma->isChecked(), true};
    const QString error = settlement::read(o, settlement::TimeAccountingLines);
    ui->Kwota->setText(o.rateText);
    ui->ch1->setChecked(o.unitHeader);
    ui->ch_rozszerzony->setChecked(o.extended);
    ui->ch_suma->setChecked(o.summary);
    if (!error.isEmpty())
        Dialogs::messageBox(this, QMessageBox::Critical, windowTitle(), error);
}

void TF_Rozliczenie_czasu::Kwota_Zapisz()
{
    settlement::Options o{ui->Kwota->text(), ui->ch1->isChecked(), ui->ch_rozszerzony->isChecked(),
                          ui->ch_suma->isChecked(), true};
    // Uses the time-accounting line layout, which Kwota_Odczyt reads back.
    settlement::write(o, settlement::TimeAccountingLines);
}

// --- activation, period and kinds ------------------------------------------------------------------

void TF_Rozliczenie_czasu::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs on every show, so the unit-header option is reset each time the window appears.
    FormActivate();
}

void TF_Rozliczenie_czasu::FormActivate()
{
    const WorkingState& s = state();
    // Without a unit name there is no header to print, so ch1 is unticked and disabled. Otherwise
    // ch1 is ticked, overriding the loaded option, and jedn takes the unit's data for the request.
    if (s.nazwa.trimmed().isEmpty()) {
        ui->ch1->setChecked(false);
        ui->ch1->setEnabled(false);
    } else {
        ui->ch1->setChecked(true);
        ui->ch1->setEnabled(true);
        jedn.jedn_Nazwa = s.nazwa;
        jedn.jedn_Adres = s.adres;
        // The town line is the postal code, a space, then the town.
        jedn.jedn_Miasto = s.kod + QLatin1Char(' ') + s.miasto;
    }
}

void TF_Rozliczenie_czasu::setAmountCaption()
{
    const bool on = ui->ch_roboczo_godzina->isChecked();
    // The 24 blanks reserve the room that the rate edit covers, between the caption and "zł/h".
    ui->ch_roboczo_godzina->setText(
        on ? AmountCaption + QString(24, QLatin1Char(' ')) + QStringLiteral("zł/h") : AmountCaption);
    if (on) {
        QStyleOptionButton option;
        option.initFrom(ui->ch_roboczo_godzina);
        // left is the indicator width plus label spacing plus the caption and one blank. The edit
        // spans 23 blanks, so it ends about where the blanks end.
        const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option) +
                              style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option);
        const QFontMetrics fm(ui->ch_roboczo_godzina->font());
        const int left = indicator + fm.horizontalAdvance(AmountCaption + QLatin1Char(' '));
        const int width = fm.horizontalAdvance(QString(23, QLatin1Char(' ')));
        // The minimum width keeps the long caption from being cut, with 4 px to spare.
        ui->ch_roboczo_godzina->setMinimumWidth(indicator +
                                                fm.horizontalAdvance(ui->ch_roboczo_godzina->text()) + 4);
        // Coordinates are the check box's own, since Kwota was made its child.
        ui->Kwota->setGeometry(left, 0, width, ui->ch_roboczo_godzina->sizeHint().height());
    }
    ui->Kwota->setVisible(on);
}

void TF_Rozliczenie_czasu::periodModeChanged()
{
    const bool month = ui->r_m->isChecked();
    paintCaption(ui->r_m, month);
    paintCaption(ui->r_d, !month);
    ui->cmb_miesiac->setVisible(month);
    ui->D1->setVisible(!month);
    ui->D2->setVisible(!month);
    // In date-range mode the kinds list is loaded only if it is empty; month mode never loads it
    // here.
    if (!month && ui->r_wybr_akcje->isChecked()) {
        if (ui->lista_akcje->count() == 0) {
            BusyCursor busy;
            Laduj_Akcje();
        }
        ui->lista_akcje->show();
    }
}

void TF_Rozliczenie_czasu::kindsModeChanged()
{
    const bool chosen = ui->r_wybr_akcje->isChecked();
    // A list loaded earlier is kept even if the period changed since; only ods or the menu reload
    // it.
    if (chosen && ui->lista_akcje->count() == 0) {
        BusyCursor busy;
        Laduj_Akcje();
    }
    ui->lista_akcje->setVisible(chosen);
    paintCaption(ui->r_wybr_akcje, chosen);
    paintCaption(ui->r_wsz_akcje, !chosen);
    ui->ods->setVisible(chosen);
}

// A period change does not reload the kinds. It makes ods blink, and only when chosen kinds are in
// use.
void TF_Rozliczenie_czasu::periodChanged()
{
    if (!ui->r_wybr_akcje->isChecked())
        return;
    m_blinks = 0;
    ui->ods->show();
    m_timer1.start();
}

void TF_Rozliczenie_czasu::Timer1Timer()
{
    m_timer1.stop();
    // Six toggles: three bold/plain pairs over about 1.2 s, ending as the font started.
    if (m_blinks >= 6)
        return;
    QFont f = ui->ods->font();
    f.setBold(!f.bold());
    ui->ods->setFont(f);
    ++m_blinks;
    m_timer1.start();
}

void TF_Rozliczenie_czasu::odsClick()
{
    // Stops any blinking before reloading the list.
    m_timer1.stop();
    BusyCursor busy;
    Laduj_Akcje();
}

void TF_Rozliczenie_czasu::Laduj_Akcje()
{
    // All loaded kinds start unticked. On DbError the list stays empty, the error is shown and
    // nothing is thrown.
    ui->lista_akcje->clear();
    try {
        for (const QString& kind : time_accounting::loadKinds(db::hosted(), state().NIP_ID, period())) {
            auto* item = new QListWidgetItem(kind, ui->lista_akcje);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu danych..."),
                            describeDbError(e));
    }
}

void TF_Rozliczenie_czasu::setAllTicks(bool ticked)
{
    BusyCursor busy;
    for (int i = 0; i < ui->lista_akcje->count(); ++i)
        ui->lista_akcje->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool TF_Rozliczenie_czasu::Zaznaczono_akcje() const
{
    for (int i = 0; i < ui->lista_akcje->count(); ++i) {
        if (ui->lista_akcje->item(i)->checkState() == Qt::Checked)
            return true;
    }
    return false;
}

// The first row whose text matches decides; a kind not in the list counts as unticked.
bool TF_Rozliczenie_czasu::Jest_Zaznaczona_Akcja(const QString& kind) const
{
    for (int i = 0; i < ui->lista_akcje->count(); ++i) {
        if (ui->lista_akcje->item(i)->text() == kind)
            return ui->lista_akcje->item(i)->checkState() == Qt::Checked;
    }
    return false;
}

time_accounting::Period TF_Rozliczenie_czasu::period() const
{
    // Month mode uses the working year with a month of 1 to 12. Range mode takes D1 and D2 as they
    // are; startRun checks their order.
    if (ui->r_m->isChecked())
        return time_accounting::monthOf(state().Rok_roboczy.toInt(), ui->cmb_miesiac->currentIndex() + 1);
    return {ui->D1->date().toString(format::Date), ui->D2->date().toString(format::Date)};
}

// The period as the request prints it: the month name and year, or both dates.
QString TF_Rozliczenie_czasu::periodText() const
{
    if (ui->r_m->isChecked())
        return ui->cmb_miesiac->currentText() + QLatin1Char(' ') + state().Rok_roboczy;
    const time_accounting::Period p = period();
    return p.first + QLatin1Char(' ') + p.last;
}

// --- a run -----------------------------------------------------------------------------------------

void TF_Rozliczenie_czasu::DrukujClick()
{
    startRun(equivalent::Output::Printout);
}

void TF_Rozliczenie_czasu::SpeedButton1Click()
{
    if (running())
        return;
    {
        BusyCursor busy;
        // The word-processor check comes first, so a missing package stops the run before any of
        // startRun's checks.
        if (!equivalent::wordProcessorAvailable()) {
            Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Brak pakietu Office"),
                                QStringLiteral("Nie można wyeksportować do Microsoft Word, ponieważ nie masz "
                                               "zainstalowanego pakietu MS Office"));
            return;
        }
    }
    startRun(equivalent::Output::WordProcessor);
}

void TF_Rozliczenie_czasu::startRun(equivalent::Output output)
{
    // Checks run in order: kinds list empty, nothing ticked, rate, date order. The first failure
    // returns with nothing started.
    if (running())
        return;
    const bool chosenKinds = ui->r_wybr_akcje->isChecked();
    if (chosenKinds) {
        if (ui->lista_akcje->count() == 0) {
            Dialogs::messageBox(
                this, QMessageBox::Information, QStringLiteral("Brak interwencji..."),
                QStringLiteral("Wybrano opcję: Tylko wybrane interwencje, natomiast na liście nie "
                               "ma żadnej w wybraanym okresie"));
            return;
        }
        if (!Zaznaczono_akcje()) {
            Dialogs::messageBox(
                this, QMessageBox::Information, QStringLiteral("Brak wyboru..."),
                QStringLiteral("Wybrano opcję: Tylko wybrane interwencje, natomiast nie zaznaczono "
                               "żadnej interwencji"));
            return;
        }
    }
    // Cleared so that a run without the rate box produces no amounts.
    m_rate.reset();
    if (ui->ch_roboczo_godzina->isChecked()) {
        const settlement::RateCheck check = settlement::checkRate(ui->Kwota->text());
        if (!settlement::confirmRate(check)) {
            // A refused rate returns focus to its edit for correction.
            ui->Kwota->setFocus();
            return;
        }
        m_rate = check.grosze;
    }
    // Only range mode can have reversed dates.
    if (ui->r_d->isChecked() && ui->D2->date() < ui->D1->date()) {
        Dialogs::messageBox(
            this, QMessageBox::Warning, QStringLiteral("Zmień przedział..."),
            QStringLiteral("Nie poprawny przedział dat\r\nDruga data jest późniejsza niż pierwsza"));
        return;
    }

    m_output = output;
    m_query = {};
    m_query.nip = state().NIP_ID;
    m_query.period = period();
    m_query.wholeHours = state().Ekwiwalent_Godz;
    m_query.chosenKindsOnly = chosenKinds;
    // Kinds are collected in list order. With duplicate texts, the first row's tick decides for
    // every copy.
    if (chosenKinds) {
        for (int i = 0; i < ui->lista_akcje->count(); ++i) {
            const QListWidgetItem* item = ui->lista_akcje->item(i);
            if (Jest_Zaznaczona_Akcja(item->text()))
                m_query.kinds.append(item->text());
        }
    }
    // The previous document file is removed before the run produces a new one.
    Documents::removeFile(equivalent::fileName(equivalent::Variant::TimeAccounting));
    m_result = {};
    m_error.clear();
    // The shared fields are reset before the thread starts. m_total of -1 keeps the progress timer
    // idle.
    m_progress = 0;
    m_total = -1;
    m_control.reset();
    showProgress(true);

    // The worker gets its own copy of the query and never reads m_query.
    const time_accounting::Query query = m_query;
    m_thread.reset(QThread::create([this, query] {
        // A Qt connection can be used only in the thread that made it, so the worker clones the
        // hosted one under a name unique to its thread id.
        const QString name = QStringLiteral("time_accounting_%1").arg(quintptr(QThread::currentThreadId()));
        {
            // The inner block destroys d before removeDatabase; otherwise Qt reports the
            // connection as still in use.
            QSqlDatabase d = QSqlDatabase::cloneDatabase(QLatin1String(db::HostedConnection), name);
            try {
                if (!d.open())
                    throw DbError(d, d.lastError());
                QString error;
                if (!connections::setSessionMode(d, &error))
                    throw DbError(error);
                const QList<time_accounting::Participation> rows =
                    time_accounting::loadParticipations(d, query);
                // Setting the total is what lets the progress timer start showing the count.
                m_total = int(rows.size());
                m_result = time_accounting::account(
                    query, rows, m_control,
                    [this] {
                        // account is given this callback to ask whether to stop. The question
                        // needs a dialog, so it is queued to run on the GUI thread.
                        QMetaObject::invokeMethod(this, &TF_Rozliczenie_czasu::askStop, Qt::QueuedConnection);
                    },
                    [this](int passed) { m_progress = passed; });
            } catch (const DbError& e) {
                // The text is kept for finishRun; m_result stays empty.
                m_error = describeDbError(e);
            }
            d.close();
        }
        QSqlDatabase::removeDatabase(name);
    }));
    // finished arrives queued on the dialog's thread, so runEnded runs there.
    connect(m_thread.get(), &QThread::finished, this, &TF_Rozliczenie_czasu::runEnded);
    m_thread->start();
}

void TF_Rozliczenie_czasu::showProgress(bool on)
{
    // Closing and the run buttons are disabled while the run lasts.
    ui->Drukuj->setEnabled(!on);
    ui->SpeedButton1->setEnabled(!on);
    ui->Anuluj->setEnabled(!on);
    ui->Pasek->setValue(0);
    ui->Panel_pas_tekst->setText(QStringLiteral("Obliczenia. Czekaj..."));
    // Stop is re-enabled on every call, undoing btn_StopClick's disable from a previous run.
    ui->btn_Stop->setEnabled(true);
    ui->btn_Stop->setVisible(on);
    ui->Panel_pas->setVisible(on);
    if (on) {
        // This push of the override cursor is popped by the call with false in runEnded; the two
        // must stay paired.
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        m_progressTimer.start();
    } else {
        m_progressTimer.stop();
        QGuiApplication::restoreOverrideCursor();
    }
}

void TF_Rozliczenie_czasu::btn_StopClick()
{
    // Stop only requests; the worker's reply comes back through askStop.
    if (!running())
        return;
    ui->btn_Stop->setEnabled(false);
    m_control.requestStop();
}

void TF_Rozliczenie_czasu::askStop()
{
    // An arrow cursor is pushed over the run's busy cursor for the question and popped after it.
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    const bool stop =
        Dialogs::messageBox(
            this, QMessageBox::Warning, QStringLiteral("Zapytanie..."),
            QStringLiteral("Czy na pewno chcesz przerwać generowanie zestawienia rozliczenia czasu "
                           "pracy?"),
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    QGuiApplication::restoreOverrideCursor();
    if (stop) {
        ui->btn_Stop->hide();
        // finish ends the run; resume lets the worker go on and re-arms Stop.
        m_control.finish();
    } else {
        ui->btn_Stop->setEnabled(true);
        ui->btn_Stop->show();
        m_control.resume();
    }
}

void TF_Rozliczenie_czasu::runEnded()
{
    // Waiting makes sure the thread has fully ended before the unique_ptr deletes it and before
    // the results are read.
    m_thread->wait();
    m_thread.reset();
    showProgress(false);
    finishRun(m_output);
    // Emitted after every run, including ones that ended in an error.
    emit runFinished();
}

void TF_Rozliczenie_czasu::finishRun(equivalent::Output output)
{
    // A database error is the only report. Unsettled participants are listed, but the document is
    // still made for the others.
    if (!m_error.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu danych..."), m_error);
        return;
    }
    if (!m_result.unsettled.isEmpty())
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Nierozliczeni uczestnicy..."),
                            QStringLiteral("Nie można rozliczyć czasu pracy tych uczestników akcji (brak w "
                                           "rejestrze członków jednostki lub brak daty urodzenia):") +
                                format::CRLF + time_accounting::unsettledText(m_result.unsettled));
    if (m_result.members.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Information, NoDataCaption, NoDataText);
        return;
    }

    const WorkingState& s = state();
    equivalent::Request r;
    r.variant = equivalent::Variant::TimeAccounting;
    r.unitHeader = ui->ch1->isChecked();
    r.extended = ui->ch_rozszerzony->isChecked();
    r.summary = ui->ch_suma->isChecked();
    // The clause is always printed; amounts only when a rate was confirmed.
    r.clause = true;
    r.amounts = m_rate.has_value();
    // Whole hours are used only when the working state's setting is exactly 1.
    r.wholeHours = s.Ekwiwalent_Godz == 1;
    r.unitName = jedn.jedn_Nazwa;
    r.unitAddress = jedn.jedn_Adres;
    r.unitPostalCode = s.kod;
    r.unitTown = s.miasto;
    r.period = periodText();
    const QString remarks = ui->Memo2->toPlainText().trimmed();
    // The remarks are trimmed in the edit as well as in the request.
    ui->Memo2->setPlainText(remarks);
    r.remarks = remarks;
    r.rows = time_accounting::requestRows(m_result.members, m_rate, s.Ekwiwalent_Godz);

    BusyCursor busy;
    // Memo1 gets a text preview of the document before it is produced. A runtime_error from
    // produce is reported, and the preview stays.
    ui->Memo1->setPlainText(equivalent::documentLines(r, output).join(QLatin1Char('\n')));
    try {
        equivalent::produce(r, output);
    } catch (const std::runtime_error& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
                            QString::fromStdString(e.what()));
    }
}

// --- closing, keys and focus -----------------------------------------------------------------------

void TF_Rozliczenie_czasu::AnulujClick()
{
    if (running())
        return;
    {
        BusyCursor busy;
        // Changed options are written to the file; otherwise the current ones go only to
        // keepPrintOptions.
        if (m_changed == 1) {
            Kwota_Zapisz();
        } else {
            settlement::keepPrintOptions({ui->Kwota->text(), ui->ch1->isChecked(),
                                          ui->ch_rozszerzony->isChecked(), ui->ch_suma->isChecked(), true});
        }
    }
    // Calls the base reject directly, so Anuluj skips the unsaved-typing question in reject.
    QDialog::reject();
}

bool TF_Rozliczenie_czasu::typingUnsaved() const
{
    // A document made from the remarks leaves them unmodified.
    return m_optionsTyped || ui->Memo2->document()->isModified();
}

void TF_Rozliczenie_czasu::reject()
{
    // Escape and the window's close go through here: blocked during a run, and they ask before
    // throwing away typed options or remarks.
    if (running() || (typingUnsaved() && !unsaved_typing::mayThrowAway()))
        return;
    QDialog::reject();
}

bool TF_Rozliczenie_czasu::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        auto* w = static_cast<QWidget*>(watched);
        QPalette p = w->palette();
        const bool in = e->type() == QEvent::FocusIn;
        // On focus in, Kwota turns yellow and Memo2 takes the tooltip colour; on focus out, each
        // returns to the dialog's base colour.
        const QColor colour = !in                    ? palette().color(QPalette::Base)
                              : watched == ui->Kwota ? FocusYellow
                                                     : palette().color(QPalette::ToolTipBase);
        p.setColor(QPalette::Base, colour);
        w->setPalette(p);
    }
    // The event is never consumed; the focus change goes on as usual.
    return QDialog::eventFilter(watched, e);
}
