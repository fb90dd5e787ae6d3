/*
 * Runs a three-line connection test, and serves as the window for list load errors. TestClick
 * builds m_plan, a list of (pause, action) pairs, and nextStep runs them one at a time from
 * single-shot timers, so the window repaints between blocking checks: point at a line, run its
 * check, record it through showResult, grey it and move on, ending in summarize. summarize sets
 * czy_zamknac from the failure count, and that flag decides whether Anuluj or closing asks to end
 * the program. The free functions at the end set the window up for its case and call endProgram
 * when exec() returns EndProgramResult.
 */
#include "Frm_Net_Error.h"

#include "BusyCursor.h"
#include "ConnectionTest.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "MemberDateRepair.h"
#include "Pace.h"
#include "Shell.h"
#include "WorkingState.h"
#include "ui_Frm_Net_Error.h"

#include <QApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

// The pauses that let the user follow the test line by line.
constexpr int PauseFirst = 800;
constexpr int PauseNext = 400;

const QColor Grey(128, 128, 128);
const QColor Green(0, 128, 0);

enum class Picture { Ok, Error, Pointer };

// Draws each 16×16 picture at the screen's device pixel ratio so it stays sharp: at dpr 2 the
// pixmap holds 32×32 pixels while painting stays in 16-unit coordinates.
QPixmap picture(Picture kind, qreal dpr)
{
    const int size = 16;
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case Picture::Ok:
        p.setPen(QPen(QColor(0, 150, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)});
        break;
    case Picture::Error:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 0, 0));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        break;
    case Picture::Pointer: {
        QPainterPath arrow;
        arrow.moveTo(2, 5);
        arrow.lineTo(8, 5);
        arrow.lineTo(8, 1.5);
        arrow.lineTo(14.5, 8);
        arrow.lineTo(8, 14.5);
        arrow.lineTo(8, 11);
        arrow.lineTo(2, 11);
        arrow.closeSubpath();
        p.fillPath(arrow, QColor(0, 0, 128));
        break;
    }
    }
    return pm;
}

// Sets both the font size and the text colour; the colour goes through a style sheet, which
// replaces any sheet the label had before.
void setLook(QLabel* label, const QColor& colour, int pointSize)
{
    QFont f = label->font();
    f.setPointSize(pointSize);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

QString activeUnit()
{
    return state().NIP_ID;
}

// The window's answer "end the program": the main window closes, which ends the program.
void endProgram()
{
    Shell* shell = Shell::get();
    if (!shell)
        return;
    // The main window, activated again while it closes, must not start the start-up again.
    state().Zamykanie = 1;
    state().Polaczono = 0;
    shell->closeProgram();
}

// Only EndProgramResult ends the program; Rejected or any other result just closes the window.
void showWindow(TF_Net_Error& w)
{
    if (w.exec() == TF_Net_Error::EndProgramResult)
        endProgram();
}

} // namespace

TF_Net_Error::TF_Net_Error(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_Net_Error>())
{
    ui->setupUi(this);
    // No title-bar buttons: the window is left through "Anuluj" or by the repair.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The pointer and the result pictures come and go; their columns keep their width.
    auto* grid = static_cast<QGridLayout*>(ui->GroupBox1->layout());
    for (int column : {0, 2})
        grid->setColumnMinimumWidth(column, 20);
    // The window follows its content: the lines come and go with the way it was opened.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    const qreal dpr = devicePixelRatioF();
    ui->Img->setPixmap(picture(Picture::Pointer, dpr));
    for (int line = 1; line <= 3; ++line) {
        okPicture(line)->setPixmap(picture(Picture::Ok, dpr));
        errorPicture(line)->setPixmap(picture(Picture::Error, dpr));
        // The error picture is a label, so eventFilter turns a left-button release on it into
        // Img_eClick for its line.
        errorPicture(line)->installEventFilter(this);
        paintGrey(line);
    }
    // The state line takes the focus when the tests end, so that their result is what is read; Tab
    // leaves it for the buttons and never comes back to it.
    ui->Panel1->setFocusPolicy(Qt::ClickFocus);
    connect(ui->Test, &QPushButton::clicked, this, &TF_Net_Error::TestClick);
    connect(ui->napraw_blad, &QPushButton::clicked, this, &TF_Net_Error::napraw_bladClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_Net_Error::AnulujClick);
}

TF_Net_Error::~TF_Net_Error()
{
    // The wait cursor is pushed in TestClick and popped in summarize; if the window goes before
    // summarize, this pops it so the override stack stays balanced.
    if (m_cursor)
        QApplication::restoreOverrideCursor();
}

QLabel* TF_Net_Error::lineLabel(int line) const
{
    return line == 1 ? ui->et1 : line == 2 ? ui->et2 : ui->et3;
}

QLabel* TF_Net_Error::okPicture(int line) const
{
    return line == 1 ? ui->Img_o1 : line == 2 ? ui->Img_o2 : ui->Img_o3;
}

QLabel* TF_Net_Error::errorPicture(int line) const
{
    return line == 1 ? ui->Img_e1 : line == 2 ? ui->Img_e2 : ui->Img_e3;
}

void TF_Net_Error::showEvent(QShowEvent* e)
{
    // The repair button appears only when offerRepair named a member; without one, the member name
    // line is cleared too.
    if (!id_error) {
        ui->user_error->clear();
        ui->napraw_blad->hide();
    } else {
        ui->napraw_blad->show();
    }
    ui->Test->show();
    QDialog::showEvent(e);
}

void TF_Net_Error::paintGrey(int line)
{
    setLook(lineLabel(line), Grey, 8);
}

void TF_Net_Error::pointAt(int line)
{
    auto* grid = static_cast<QGridLayout*>(ui->GroupBox1->layout());
    grid->removeWidget(ui->Img);
    grid->addWidget(ui->Img, line - 1, 0);
    ui->Img->show();
    setLook(lineLabel(line), Qt::black, 10);
    // The checks that follow block; the user must see which line they belong to.
    grid->activate();
    ui->GroupBox1->repaint();
}

// m_descriptions keeps each line's text for summarize and Img_eClick; an empty description gives a
// generic tooltip.
void TF_Net_Error::showResult(int line, bool ok, const QString& description)
{
    m_descriptions[line] = description;
    okPicture(line)->setVisible(ok);
    errorPicture(line)->setVisible(!ok);
    errorPicture(line)->setToolTip(description.isEmpty() ? QStringLiteral("Informacje o błędzie")
                                                         : description);
    // TestClick resets the count, and each line gets one result per run, so the count is at most
    // 3.
    if (!ok)
        ++m_failures;
}

void TF_Net_Error::TestClick()
{
    if (m_running)
        return;
    m_running = true;
    // Opened by the members list the lines are hidden; the user who asks for the tests sees them.
    ui->GroupBox1->show();
    ui->Test->setEnabled(false);
    ui->napraw_blad->setEnabled(false);
    ui->Anuluj->setEnabled(false);
    ui->Panel1->setText(QStringLiteral("Testowanie..."));
    ui->Panel1->setStyleSheet(QStringLiteral("color: red;"));
    ui->Panel1->setAccessibleDescription(QString());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cursor = true;
    ui->user_error->clear();
    ui->Img->hide();
    for (int line = 1; line <= 3; ++line) {
        okPicture(line)->hide();
        errorPicture(line)->hide();
        m_descriptions[line].clear();
        paintGrey(line);
    }
    m_failures = 0;

    m_plan = {
        {PauseFirst, [this] { pointAt(1); }},
        {PauseNext,
         [this] {
             const connection_test::Step k = connection_test::unit(activeUnit());
             showResult(1, k.ok(), k.error);
         }},
        {PauseNext,
         [this] {
             paintGrey(1);
             pointAt(2);
         }},
        {0,
         [this] {
             const connection_test::Result w = connection_test::testLocal();
             showResult(2, w.ok(), w.description());
         }},
        {PauseNext,
         [this] {
             paintGrey(2);
             pointAt(3);
         }},
        {0,
         [this] {
             const connection_test::Result w = connection_test::testRemote();
             showResult(3, w.ok(), w.description());
             ui->Img->hide();
         }},
        {PauseNext,
         [this] {
             paintGrey(3);
             summarize();
         }},
    };
    m_step = 0;
    nextStep();
}

void TF_Net_Error::nextStep()
{
    if (m_step >= m_plan.size())
        return;
    // Each step is scheduled only after the previous one has run, so a blocking check delays the
    // rest instead of overlapping it; the index is advanced before the action runs.
    QTimer::singleShot(pace::ms(m_plan[m_step].first), this, [this] {
        const auto step = m_plan[m_step++].second;
        step();
        nextStep();
    });
}

void TF_Net_Error::summarize()
{
    if (m_failures > 0) {
        ui->Panel1->setText(QStringLiteral("Nie wszystkie testy wypadły pomyślnie!"));
        ui->Panel1->setStyleSheet(QStringLiteral("color: red;"));
        // Why, in the server's own words where it answered: a refused password is no network fault.
        QStringList reasons;
        for (int line = 1; line <= 3; ++line) {
            if (errorPicture(line)->isHidden())
                continue;
            // The steps that passed before the failing one are left to the explanation.
            for (const QString& step : m_descriptions[line].split(format::CRLF)) {
                // Each description holds CRLF-separated step lines, and lines ending ": OK" are
                // dropped, so for "A: OK\r\nB: refused" only "B: refused" is kept.
                if (!step.isEmpty() && !step.endsWith(QLatin1String(": OK")))
                    reasons << step;
            }
        }
        ui->user_error->setText(reasons.join(QLatin1Char('\n')));
        // Read with the state line, where the focus lands.
        ui->Panel1->setAccessibleDescription(reasons.join(QLatin1Char(' ')));
        // After a failed test, leaving the window asks whether to end the program; after a clean
        // run it closes at once.
        czy_zamknac = true;
    } else {
        ui->Panel1->setText(QStringLiteral("Wszystkie testy wypadły pomyślnie..."));
        ui->Panel1->setStyleSheet(QStringLiteral("color: %1;").arg(Green.name()));
        czy_zamknac = false;
    }
    QApplication::restoreOverrideCursor();
    m_cursor = false;
    ui->Test->setEnabled(true);
    ui->napraw_blad->setEnabled(true);
    ui->Anuluj->setEnabled(true);
    // The buttons were disabled under the focus, which went nowhere: it lands on the result.
    ui->Panel1->setFocus(Qt::OtherFocusReason);
    m_running = false;
    // Emitted after m_running is cleared, so a receiver may start a new run.
    emit testsFinished(m_failures);
}

void TF_Net_Error::Img_eClick(int line)
{
    // Index 0 is empty so that the line number indexes the texts directly.
    static const QString texts[] = {
        QString(),
        QStringLiteral(
            "Nie zarejestrowano identyfikatora Jednostki OSP, a to oznacza że nie można wprowadzać, "
            "przeglądać żadnych informacji\r\n") +
            QStringLiteral("Wpisz identyfikator Jednostki OSP!"),
        QStringLiteral("Wystąpił problem z połączeniem się do konfiguracji bazy Kestrov Lumenta!\r\nPonowna "
                       "instalacja Kestrov Lumenta powinna naprawić problem"),
        QStringLiteral(
            "Wystąpił problem z połączeniem się do sieciowej bazy Kestrov Lumenta\r\nSprawdź czy masz "
            "poprawnie skonfigurowane połączenie z Internetem lub problem dotyczy: zapory ogniowej, "
            "programu antywirusowego, itp."),
    };
    if (line < 1 || line > 3)
        return;
    QString text = texts[line];
    // Which step failed, and the server's own words, for whoever helps the user.
    if (line > 1 && !m_descriptions[line].isEmpty())
        text += format::CRLF + format::CRLF + m_descriptions[line];
    Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Informacje o błędzie"), text);
}

void TF_Net_Error::AnulujClick()
{
    if (m_running)
        return;
    // Without czy_zamknac the window just closes as Rejected; with it, Yes ends the program and No
    // keeps the window open.
    if (!czy_zamknac) {
        done(QDialog::Rejected);
        return;
    }
    if (Dialogs::messageBox(
            this, QMessageBox::Warning, QStringLiteral("Zamkniecie..."),
            QStringLiteral("Nie można prawować z Kestrov Lumenta bez poprawnego połączenia\r\nCzy "
                           "chcesz zamknąć Kestrov Lumenta?"),
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        done(EndProgramResult);
}

// Esc and the window's close both go through AnulujClick, so a running test cannot be left and a
// failed state asks first.
void TF_Net_Error::reject()
{
    AnulujClick();
}

void TF_Net_Error::prepareTest()
{
    ui->GroupBox1->show();
    // The test window starts without the end question; a failed run sets it in summarize.
    czy_zamknac = false;
}

void TF_Net_Error::prepareError(const QString& error, bool askToEnd)
{
    ui->Panel1->setText(QStringLiteral("Błąd: ") + error);
    czy_zamknac = askToEnd;
}

void TF_Net_Error::offerRepair(int memberId, const QString& memberName)
{
    ui->GroupBox1->hide();
    // A memberId of 0 or below clears any offered member, which hides the repair button in
    // showEvent.
    if (memberId > 0) {
        id_error = memberId;
        ui->user_error->setText(memberName);
    } else {
        id_error.reset();
        ui->user_error->clear();
    }
}

void TF_Net_Error::napraw_bladClick()
{
    // Runs only when offerRepair named a member and no test is running.
    if (m_running || !id_error)
        return;
    const int id = *id_error;
    member_dates::Report r;
    try {
        BusyCursor busy;
        // BusyCursor lives only for the repair itself, so the report and error boxes show the
        // normal cursor.
        r = member_dates::repairMember(activeUnit(), id);
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QApplication::applicationName(), describeDbError(e));
        return;
    }
    Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Komunikat..."),
                        member_dates::reportText(ui->user_error->text(), r));
    // After a repair the window returns EndProgramResult, so showWindow closes the program.
    done(EndProgramResult);
}

bool TF_Net_Error::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        for (int line = 1; line <= 3; ++line) {
            if (watched == errorPicture(line)) {
                Img_eClick(line);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void openConnectionTest(QWidget* parent)
{
    TF_Net_Error w(parent);
    w.prepareTest();
    showWindow(w);
}

void showLoadError(QWidget* parent, const QString& error)
{
    TF_Net_Error w(parent);
    w.prepareError(error, true);
    showWindow(w);
}

void showMembersLoadError(QWidget* parent, const QString& error, int memberId, const QString& memberName)
{
    TF_Net_Error w(parent);
    w.prepareError(error, false);
    // The repair is offered only for a date error with a named member; otherwise offerRepair(0)
    // hides the test lines and clears the member.
    if (member_dates::isDateError(error) && memberId > 0)
        w.offerRepair(memberId, memberName);
    else
        w.offerRepair(0, QString());
    showWindow(w);
}
