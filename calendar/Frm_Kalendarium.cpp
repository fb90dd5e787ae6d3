/*
 * Calendar dialog for one unit, showing one month as a 7x6 grid. Each load fetches the month's
 * notes into the parallel lists `Lista_dat` and `Lista_notatek` and turns them into cell texts.
 * Clicks and key moves then answer from those lists without a query, and read name days from the
 * local store. The shown year is `m_year`, the shown month is the month list's row, and the hidden
 * `Data` date acts as the cursor. `noteStored` and `noteGone` keep the lists, cell marks, preview
 * and counts in step after a note is saved or found missing. The global `F_Kalendarium` points at
 * the dialog while `open` runs it.
 */
#include "Frm_Kalendarium.h"

#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "FormKeys.h"
#include "Format.h"
#include "Frm_Kalendarium_fraza.h"
#include "Frm_Nowa_notatka.h"
#include "ListView.h"
#include "WorkingState.h"
#include "ui_Frm_Kalendarium.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

using namespace calendar;

// Non-null only between creation and deletion in `open`.
TF_Kalendarium* F_Kalendarium = nullptr;

namespace {

const QString Placeholder = QStringLiteral("Wpisz frazę...");
const QString OtherYear = QStringLiteral("Inny rok...");
const QString NoNote = QStringLiteral("Brak notatki...");
const QString NoDay = QStringLiteral("Dzień nie istnieje...");
const QColor Navy(0, 0, 128);
const QColor Green(0, 128, 0);
const QColor Grey(128, 128, 128);

// Replaces the widget's whole style sheet, so any earlier rule (bold, background) is dropped
// unless passed again.
void paintText(QWidget* w, const QColor& colour, const QString& background = QString())
{
    QString sheet = QStringLiteral("color: %1;").arg(colour.name());
    if (!background.isEmpty())
        sheet += QStringLiteral(" background-color: %1;").arg(background);
    w->setStyleSheet(sheet);
}

// A day of the grid, whose column is its weekday: a screen reader hears the weekday with the day, and
// the day's whole note, which the cell shows only the beginning of.
class DayCell : public QTableWidgetItem
{
public:
    explicit DayCell(const TF_Kalendarium* calendar) : m_calendar(calendar) {}

    QVariant data(int role) const override
    {
        // The note comes from the calendar's cached month lists, so a screen reader hears the
        // whole note rather than the 11 characters the cell shows.
        if (role == Qt::AccessibleTextRole)
            return spokenCell(column(), text(), m_calendar->noteOfCell(text()));
        return QTableWidgetItem::data(role);
    }

private:
    const TF_Kalendarium* m_calendar;
};

// Paints a day cell: grey outside the month, orange for today in today's month (whatever the year),
// green with a note, the tooltip colour without one; the text at the top left.

class DayCellPainter : public QStyledItemDelegate
{
public:
    DayCellPainter(const TF_Kalendarium* calendar, QObject* parent)
        : QStyledItemDelegate(parent), m_calendar(calendar)
    {
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data().toString();
        QColor fill;
        // The checks run in order: an empty cell is grey, and today is orange even when it has a
        // note, before the green note fill.
        if (text.isEmpty())
            fill = QColor(235, 235, 235);
        else if (cellDay(text) == QString::number(QDate::currentDate().day()) &&
                 m_calendar->shownMonth() == QDate::currentDate().month())
            fill = QColor(255, 221, 187);
        else if (hasNoteMark(text))
            fill = QColor(128, 255, 128);
        else
            fill = QToolTip::palette().color(QPalette::ToolTipBase);
        p->fillRect(option.rect, fill);
        // The fill covers the default highlight, so a selected cell is shown by a 2-pixel frame.
        if (option.state & QStyle::State_Selected) {
            p->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
            p->drawRect(option.rect.adjusted(1, 1, -1, -1));
        }
        QFont font = option.font;
        font.setBold(true);
        p->setFont(font);
        p->setPen(Qt::black);
        p->drawText(option.rect.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    text);
    }

private:
    const TF_Kalendarium* m_calendar;
};

QString twoDigits(int n)
{
    // Example: 5 gives "05".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

TF_Kalendarium::TF_Kalendarium(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_Kalendarium>())
{
    ui->setupUi(this);
    new FormKeys(this, [this] { PomocClick(); });
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui->Data->hide();

    QTableWidget* grid = ui->SG1;
    grid->setColumnCount(Columns);
    grid->setRowCount(Rows);
    // The header stays hidden under the weekday labels; its captions are the labels' texts, so that a
    // screen reader names a column by its weekday, not by its number.
    grid->setHorizontalHeaderLabels({ui->Pn->text(), ui->Wt->text(), ui->Sr->text(), ui->Cz->text(),
                                     ui->Pt->text(), ui->So->text(), ui->nie->text()});
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(110);
    grid->verticalHeader()->setDefaultSectionSize(70);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Parented to the grid, so the painter is deleted with it.
    grid->setItemDelegate(new DayCellPainter(this, grid));
    // The items are created once; each load changes only their text.
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            grid->setItem(r, c, new DayCell(this));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets `eventFilter` take Enter on the grid before the table handles it.
    grid->installEventFilter(this);

    for (QLabel* day : {ui->Pn, ui->Wt, ui->Sr, ui->Cz, ui->Pt})
        day->setStyleSheet(QStringLiteral("background-color: grey; color: white;"));
    ui->So->setStyleSheet(QStringLiteral("background-color: rgb(215, 215, 255);"));
    ui->nie->setStyleSheet(QStringLiteral("background-color: rgb(255, 202, 202);"));

    menu_not = new QMenu(this);
    menu_not->setObjectName(QStringLiteral("menu_not"));
    const auto add = [this](const char* name, const QString& text, void (TF_Kalendarium::*slot)()) {
        QAction* a = menu_not->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("Notatka", QStringLiteral("Notatka"), &TF_Kalendarium::NotatkaClick);
    add("Odswiez", QStringLiteral("Odśwież kalendarium"), &TF_Kalendarium::LadujClick);
    add("Usun_notatke", QStringLiteral("Usuń notatkę"), &TF_Kalendarium::Usun_notatkeClick);
    add("Kreator_usuwania", QStringLiteral("Kreator usuwania notatek"), &TF_Kalendarium::usun_kreatorClick);
    add("Pomoc", QStringLiteral("Pomoc [F1]"), &TF_Kalendarium::PomocClick);
    connect(menu_not, &QMenu::aboutToShow, this, [this] {
        // On the grid's first cell, Notatka and Usuń notatkę are disabled whatever that cell
        // holds.
        const bool topLeft = ui->SG1->currentRow() == 0 && ui->SG1->currentColumn() == 0;
        for (const char* name : {"Notatka", "Usun_notatke"})
            menu_not->findChild<QAction*>(QString::fromLatin1(name))->setEnabled(!topLeft);
    });
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_not->popup(ui->SG1->viewport()->mapToGlobal(at)); });

    connect(grid, &QTableWidget::cellClicked, this, &TF_Kalendarium::SG1Click);
    // The day the keys move to shows its note and name days as a clicked one does.
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // `m_loaded` is false until the first show, so setting the current cell during setup and
        // the first load triggers no lookups.
        if (m_loaded && row >= 0 && column >= 0)
            SG1Click();
    });
    connect(grid, &QTableWidget::cellDoubleClicked, this, &TF_Kalendarium::NotatkaClick);
    connect(ui->cmb_miesiace, &QListWidget::itemClicked, this, &TF_Kalendarium::cmb_miesiaceClick);
    connect(ui->szukaj, &QPushButton::clicked, this, &TF_Kalendarium::szukajClick);
    connect(ui->znajdz, &QPushButton::clicked, this, &TF_Kalendarium::znajdzClick);
    connect(ui->wszystkie, &QPushButton::clicked, this, &TF_Kalendarium::wszystkieClick);
    connect(ui->usun_kreator, &QPushButton::clicked, this, &TF_Kalendarium::usun_kreatorClick);
    connect(ui->Usun_notatki, &QPushButton::clicked, this, &TF_Kalendarium::Usun_notatkiClick);
    connect(ui->Anuluj_usun, &QPushButton::clicked, this, &TF_Kalendarium::Anuluj_usunClick);
    // Picking either deletion option enables the delete button.
    for (QRadioButton* option : {ui->r1, ui->r2})
        connect(option, &QRadioButton::clicked, this, [this] { ui->Usun_notatki->setEnabled(true); });
    connect(ui->cmb_rok, &QComboBox::activated, this, &TF_Kalendarium::cmb_rokChange);
    connect(ui->fraza, &QLineEdit::returnPressed, this, &TF_Kalendarium::szukajClick);
    ui->fraza->installEventFilter(this);
    ui->szukaj->installEventFilter(this);
    paintText(ui->fraza, Grey, QStringLiteral("white"));
    // The month has the focus when the window opens, so the search field shows its invitation until
    // the user enters it.
    grid->setFocus();

    // The working year is the shown year; the cursor stands on today, in today's month.
    m_year = state().Rok_roboczy;
    const QDate today = QDate::currentDate();
    // Zero-based, like the month list's rows.
    m_todayMonth = today.month() - 1;
    ui->Data->setDate(today);
    ui->cmb_miesiace->setCurrentRow(ui->Data->date().month() - 1);
    // -1 fills the year total.
    Statystyka_miesiac(-1);
    fillYears();
}

TF_Kalendarium::~TF_Kalendarium() = default;

void TF_Kalendarium::open(QWidget* parent)
{
    TF_Kalendarium* calendar = nullptr;
    {
        BusyCursor busy;
        calendar = new TF_Kalendarium(parent);
        // Set before `Laduj_Imieniny`, so code reaching the global during the load finds the
        // dialog. The busy cursor ends with this block, before `exec`.
        F_Kalendarium = calendar;
        calendar->Laduj_Imieniny();
        calendar->setWindowTitle(QStringLiteral("Terminarz - Kalendarium [Dzisiaj: ") +
                                 QDate::currentDate().toString(format::Date) + QLatin1Char(']'));
    }
    calendar->exec();
    delete calendar;
    // Cleared after deletion, so callers reaching the global later see null.
    F_Kalendarium = nullptr;
}

int TF_Kalendarium::cursorMonth() const
{
    // Read from the hidden date rather than the month list; `cmb_miesiaceClick` sets the date to
    // the chosen month before each load.
    return ui->Data->date().month();
}

void TF_Kalendarium::fillYears()
{
    ui->cmb_rok->clear();
    // The working year is listed first even without notes; each year with notes follows once, and
    // "Inny rok..." comes last.
    ui->cmb_rok->addItem(m_year);
    for (const QString& year : m_store.years(state().NIP_ID)) {
        if (ui->cmb_rok->findText(year) < 0)
            ui->cmb_rok->addItem(year);
    }
    ui->cmb_rok->addItem(OtherYear);
    selectShownYear();
}

void TF_Kalendarium::selectShownYear()
{
    // A year missing from the list gives index -1, which leaves no year selected.
    ui->cmb_rok->setCurrentIndex(ui->cmb_rok->findText(m_year));
}

void TF_Kalendarium::useYear(const QString& year)
{
    // Sorted as strings, which orders four-digit years numerically.
    if (ui->cmb_rok->findText(year) < 0) {
        // The new year joins the listed years in order, before "Inny rok...".
        QStringList years;
        for (int i = 0; i < ui->cmb_rok->count(); ++i) {
            if (ui->cmb_rok->itemText(i) != OtherYear)
                years.append(ui->cmb_rok->itemText(i));
        }
        years.append(year);
        years.sort();
        ui->cmb_rok->clear();
        ui->cmb_rok->addItems(years);
        ui->cmb_rok->addItem(OtherYear);
    }
    m_year = year;
    selectShownYear();
    switchWorkingYear(year);
    // The cursor keeps its day and month; a day the year lacks (29 February) becomes the month's last.
    const QDate at = ui->Data->date();
    const int y = year.toInt();
    // Example: 29 February 2024 switched to 2023 gives min(29, 28) = 28 February 2023.
    ui->Data->setDate(QDate(y, at.month(), qMin(at.day(), QDate(y, at.month(), 1).daysInMonth())));
}

void TF_Kalendarium::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The first load runs once, on the first show.
    if (!m_loaded) {
        m_loaded = true;
        LadujClick();
    }
}

void TF_Kalendarium::Statystyka_miesiac(int month)
{
    // Negative writes the year total to `et_wsz`; a month number 1-12 writes that month's count to
    // `et_mies`, labelled with the month list's current text.
    if (month < 0) {
        ui->et_wsz->setText(QStringLiteral("Wszystkich notatek: ") +
                            QString::number(m_store.countYear(state().NIP_ID, state().Rok_roboczy)));
        return;
    }
    const QListWidgetItem* chosen = ui->cmb_miesiace->currentItem();
    ui->et_mies->setText(QStringLiteral("Notatek ") + (chosen ? chosen->text() : QString()) +
                         QStringLiteral(": ") +
                         QString::number(m_store.countMonth(state().NIP_ID, state().Rok_roboczy, month)));
}

void TF_Kalendarium::Notatki_Miesiac()
{
    // Index i of `Lista_dat` is the date of note i in `Lista_notatek`; every change must keep both
    // lists the same length.
    const MonthNotes notes = m_store.month(state().NIP_ID, state().Rok_roboczy, cursorMonth());
    Lista_dat = notes.dates;
    Lista_notatek = notes.notes;
}

void TF_Kalendarium::LadujClick()
{
    BusyCursor busy;
    try {
        Notatki_Miesiac();
        Statystyka_miesiac(ui->cmb_miesiace->currentRow() + 1);
    } catch (const DbError&) {
        // The month keeps the notes it showed. The text is longer than a count: it wraps in the
        // narrow column rather than widen it.
        ui->et_mies->setWordWrap(true);
        ui->et_mies->setText(ListView::notRefreshedText());
        // Rethrown, so the caller sees the failure after the label shows that nothing was
        // refreshed.
        throw;
    }
    const int year = m_year.toInt();
    const int month = cursorMonth();
    const QStringList cells = monthCells(year, month, MonthNotes{Lista_dat, Lista_notatek});
    ui->SG1->setUpdatesEnabled(false);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            ui->SG1->item(r, c)->setText(cells.at(r * Columns + c));
    ui->SG1->setUpdatesEnabled(true);
    // After a load the cursor stands on the month's last day.
    ui->Data->setDate(QDate(year, month, QDate(year, month, 1).daysInMonth()));
}

int TF_Kalendarium::shownMonth() const
{
    // One-based month from the zero-based list row.
    return ui->cmb_miesiace->currentRow() + 1;
}

void TF_Kalendarium::cmb_miesiaceClick()
{
    setPreview(Qt::black, NoNote);
    ui->Memo_wiad->clear();
    const int month = ui->cmb_miesiace->currentRow() + 1;
    // The cursor goes to the 1st of the chosen month first, because `LadujClick` takes the month
    // from it.
    ui->Data->setDate(QDate(m_year.toInt(), month, 1));
    LadujClick();
}

void TF_Kalendarium::Laduj_Imieniny(const QString& key)
{
    // An empty key takes the day from the cursor date.
    const QString k = key.isEmpty() ? nameDayKey(ui->Data->date()) : key;
    ui->Memo1->clear();
    std::optional<NameDay> day;
    try {
        day = nameDay(k);
    } catch (const DbError&) {
        // Without the local database file the calendar has no name days to show; the rest of it
        // works on the hosted database.
        return;
    }
    if (!day)
        return;
    // A stored important-date text replaces the name-day heading and is shown in red. Otherwise
    // the heading is built from the key: with working year "2024" and key "-03-15" it reads
    // "Imieniny - 2024-03-15".
    if (!day->Urudzeni.isEmpty()) {
        paintText(ui->wazne, Qt::red);
        ui->wazne->setText(day->Urudzeni);
    } else {
        paintText(ui->wazne, Navy);
        ui->wazne->setText(QStringLiteral("Imieniny - ") + (key.isEmpty()
                                                                ? ui->Data->date().toString(format::Date)
                                                                : state().Rok_roboczy + key));
    }
    QString names = day->Kogo_Imieniny;
    // Example: "Anna, Jan" becomes "Anna" and "Jan" on separate lines.
    names.replace(QLatin1Char(','), QLatin1Char('\n'));
    names.remove(QLatin1Char(' '));
    ui->Memo1->setPlainText(names);
}

void TF_Kalendarium::setPreview(const QColor& font, const QString& text, bool white)
{
    paintText(ui->Panel_wiad, font, white ? QStringLiteral("white") : QString());
    ui->Panel_wiad->setText(text);
}

void TF_Kalendarium::SG1Click()
{
    const QTableWidgetItem* cell = ui->SG1->currentItem();
    const QString text = cell ? cell->text() : QString();
    // An empty cell is outside the month.
    if (text.isEmpty()) {
        paintText(ui->wazne, Navy);
        ui->wazne->setText(NoDay);
        ui->Memo1->clear();
        setPreview(Grey, NoDay);
        ui->Memo_wiad->clear();
        return;
    }
    BusyCursor busy;
    // Example: cell " 7-Zebranie" gives day "7", padded to "07".
    const QString dd = twoDigits(cellDay(text).toInt());
    const QString mm = twoDigits(ui->cmb_miesiace->currentRow() + 1);
    Laduj_Imieniny(QLatin1Char('-') + mm + QLatin1Char('-') + dd);
    const QString date = m_year + QLatin1Char('-') + mm + QLatin1Char('-') + dd;
    // Looks in the cached month, with no query.
    const int i = Lista_dat.indexOf(date);
    if (i >= 0) {
        setPreview(Green, QStringLiteral("Notatka na dzień: ") + date, true);
        ui->Memo_wiad->setPlainText(Lista_notatek.at(i));
        return;
    }
    if (hasNoteMark(text)) {
        // The note was deleted since the month was loaded: the mark goes too.
        unmarkCell(ui->SG1->currentRow(), ui->SG1->currentColumn());
        setPreview(Qt::black, NoNote);
    } else if (date == QDate::currentDate().toString(format::Date)) {
        setPreview(Navy, QStringLiteral("Brak notatki - Dzisiejszy dzień [") + date + QLatin1Char(']'));
    } else {
        setPreview(Qt::black, NoNote);
    }
    ui->Memo_wiad->clear();
}

QString TF_Kalendarium::noteOfCell(const QString& cell) const
{
    if (!hasNoteMark(cell))
        return QString();
    const int i = Lista_dat.indexOf(dayDate(m_year.toInt(), shownMonth(), cellDay(cell).toInt()));
    return i >= 0 ? Lista_notatek.at(i) : QString();
}

void TF_Kalendarium::unmarkCell(int row, int column)
{
    if (QTableWidgetItem* cell = ui->SG1->item(row, column))
        cell->setText(QLatin1Char(' ') + cellDay(cell->text()));
}

// Returns (column, row) as x and y, or (-1, -1) when the date is invalid or outside the shown year
// and month.
QPoint TF_Kalendarium::cellOf(const QString& date) const
{
    const QDate d = QDate::fromString(date, format::Date);
    if (!d.isValid() || d.year() != m_year.toInt() || d.month() != ui->cmb_miesiace->currentRow() + 1)
        return {-1, -1};
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            if (cellDay(ui->SG1->item(r, c)->text()) == QString::number(d.day()))
                return {c, r};
    return {-1, -1};
}

void TF_Kalendarium::NotatkaClick()
{
    const QTableWidgetItem* cell = ui->SG1->currentItem();
    // Empty cells, which lie outside the month, open no dialog.
    if (!cell || cell->text().trimmed().isEmpty())
        return;
    const QString text = cell->text();
    const int row = ui->SG1->currentRow();
    const int column = ui->SG1->currentColumn();
    const QString day = cellDay(text);
    const QString date =
        m_year + QLatin1Char('-') + twoDigits(cursorMonth()) + QLatin1Char('-') + twoDigits(day.toInt());
    TF_Nowa_notatka dialog(this);
    // A marked cell opens in edit mode, any other day as new. The cell position and day let the
    // note dialog mark the cell after saving.
    dialog.prepare(date, hasNoteMark(text) ? TF_Nowa_notatka::Entry::Edit : TF_Nowa_notatka::Entry::New,
                   column, row, day);
    dialog.exec();
    // The dialog did not save and reports the note missing, so the cached note and the cell mark
    // are dropped.
    if (!dialog.saved() && dialog.noteMissing())
        noteGone(date);
}

void TF_Kalendarium::noteStored(const QString& date, const QString& text, int column, int row,
                                const QString& day)
{
    const int i = Lista_dat.indexOf(date);
    if (i >= 0) {
        // A saved note replaces the cached one, or is appended out of date order. Lookups use
        // `indexOf`, so order does not matter.
        Lista_notatek[i] = text;
    } else {
        Lista_dat.append(date);
        Lista_notatek.append(text);
    }
    setPreview(Green, QStringLiteral("Notatka na dzień: ") + date);
    ui->Memo_wiad->setPlainText(text);
    if (column >= 0 && row >= 0)
        if (QTableWidgetItem* cell = ui->SG1->item(row, column))
            cell->setText(day + QLatin1Char('-') + text.left(11));
    showCounts();
}

void TF_Kalendarium::showCounts()
{
    Statystyka_miesiac(shownMonth());
    Statystyka_miesiac(-1);
}

void TF_Kalendarium::noteGone(const QString& date)
{
    // Removes every cached copy of the date, not only the first.
    for (int i = Lista_dat.indexOf(date); i >= 0; i = Lista_dat.indexOf(date)) {
        Lista_dat.removeAt(i);
        Lista_notatek.removeAt(i);
    }
    const QPoint cell = cellOf(date);
    if (cell.x() >= 0)
        unmarkCell(cell.y(), cell.x());
    // The preview is cleared only when it shows this date's note.
    if (ui->Panel_wiad->text() == QStringLiteral("Notatka na dzień: ") + date) {
        setPreview(Qt::black, NoNote);
        ui->Memo_wiad->clear();
    }
    showCounts();
}

void TF_Kalendarium::Usun_notatkeClick()
{
    const QTableWidgetItem* cell = ui->SG1->currentItem();
    const QString text = cell ? cell->text() : QString();
    if (text.trimmed().isEmpty())
        return;
    const QString month =
        ui->cmb_miesiace->currentItem() ? ui->cmb_miesiace->currentItem()->text() : QString();
    if (!hasNoteMark(text)) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Brak notatki"),
                            QStringLiteral("Na wybrany dzień: [") + text.trimmed() + QLatin1Char(' ') +
                                month + QStringLiteral("]. Nie znaleziono żadnej notatki"));
        return;
    }
    const QString date = m_year + QLatin1Char('-') + twoDigits(ui->cmb_miesiace->currentRow() + 1) +
                         QLatin1Char('-') + twoDigits(cellDay(text).toInt());
    if (Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięcie notatki..."),
                            QStringLiteral("Czy napewno chcesz na stałe usunąć notatkę z dnia [") + date +
                                QStringLiteral("]?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    BusyCursor busy;
    // A database error leaves this method before the grid and cache change.
    m_store.removeDay(state().NIP_ID, date);
    unmarkCell(ui->SG1->currentRow(), ui->SG1->currentColumn());
    noteGone(date);
    setPreview(Qt::black, NoNote);
    ui->Memo_wiad->clear();
}

void TF_Kalendarium::openFound(const QList<FoundNote>& rows)
{
    TF_Kalendarium_fraza found(this);
    found.fill(rows);
    found.exec();
}

void TF_Kalendarium::szukajClick()
{
    const QString phrase = ui->fraza->text().trimmed();
    // The field holds the invitation text whenever it is unfocused, so that text is never searched
    // for.
    if (phrase.isEmpty() || phrase == Placeholder)
        return;
    QList<FoundNote> rows;
    {
        // The block ends the busy cursor before any message or result window.
        BusyCursor busy;
        rows = m_store.search(state().NIP_ID, state().Rok_roboczy, phrase);
    }
    if (rows.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Brak danych..."),
                            QStringLiteral("Niczego nie znaleziono według wpisanej frazy"));
        return;
    }
    openFound(rows);
}

void TF_Kalendarium::znajdzClick()
{
    std::optional<FoundNote> next;
    {
        BusyCursor busy;
        // Searches from the cursor date, which a load leaves on the shown month's last day.
        next = m_store.nextAfter(state().NIP_ID, ui->Data->date().toString(format::Date));
    }
    if (!next) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Brak danych..."),
                            QStringLiteral("Nie znaleziono żadnej następnej notatki"));
        return;
    }
    openFound({*next});
}

void TF_Kalendarium::wszystkieClick()
{
    QList<FoundNote> rows;
    {
        BusyCursor busy;
        rows = m_store.allOfYear(state().NIP_ID, state().Rok_roboczy);
    }
    if (rows.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Brak danych..."),
                            QStringLiteral("Nie znaleziono żadnej notatki"));
        return;
    }
    openFound(rows);
}

void TF_Kalendarium::showMonth(int year, int month)
{
    if (QString::number(year) != m_year)
        useYear(QString::number(year));
    ui->cmb_miesiace->setCurrentRow(month - 1);
    cmb_miesiaceClick();
}

void TF_Kalendarium::usun_kreatorClick()
{
    // The deletion wizard locks the grid, month list and top panel until `Anuluj_usunClick`
    // unlocks them.
    ui->SG1->setEnabled(false);
    ui->cmb_miesiace->setEnabled(false);
    ui->Panel_top->setEnabled(false);
    ui->Panel_usun->show();
}

void TF_Kalendarium::Anuluj_usunClick()
{
    ui->Panel_usun->hide();
    ui->SG1->setEnabled(true);
    ui->cmb_miesiace->setEnabled(true);
    ui->Panel_top->setEnabled(true);
}

void TF_Kalendarium::Usun_notatkiClick()
{
    const QDate today = QDate::currentDate();
    int deleted = 0;
    QString text;
    {
        BusyCursor busy;
        if (ui->r1->isChecked()) {
            // Option r1 passes the current year, which deletes earlier years; option r2 passes
            // today, which deletes earlier days.
            deleted = m_store.removeYearsBefore(state().NIP_ID, QString::number(today.year()));
            text = QStringLiteral("] starych notatek z zeszłych lat");
        } else if (ui->r2->isChecked()) {
            deleted = m_store.removeDaysBefore(state().NIP_ID, today.toString(format::Date));
            text = QStringLiteral("] starych notatek");
        } else {
            // With neither option checked, nothing is deleted and the wizard stays open.
            return;
        }
    }
    Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Komunikat..."),
                        QStringLiteral("Usunięto z powodzeniem [") + QString::number(deleted) + text);
    Anuluj_usunClick();
    // The grid shows no mark of a deleted note.
    LadujClick();
    Statystyka_miesiac(-1);
}

void TF_Kalendarium::cmb_rokChange(int index)
{
    const QString chosen = ui->cmb_rok->itemText(index);
    if (chosen != OtherYear) {
        if (chosen != m_year)
            useYear(chosen);
        LadujClick();
        Statystyka_miesiac(-1);
        return;
    }
    QString answer;
    Dialogs::inputBox(this, QStringLiteral("Wpisz rok..."), QStringLiteral("Wpisz rok dla notatki..."),
                      answer);
    answer = answer.trimmed();
    bool number = false;
    (void)answer.toInt(&number);
    if (answer.isEmpty()) {
        selectShownYear();
    } else if (answer.size() != 4 || !number) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błędny rok..."),
                            QStringLiteral("Wpisany rok jest błędny. Wpisz 4-cyfrowy rok"));
        selectShownYear();
    } else if (ui->cmb_rok->findText(answer) >= 0) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Duplikat roku..."),
                            QStringLiteral("Wpisany rok jest już na liście"));
        selectShownYear();
    } else {
        useYear(answer);
        LadujClick();
        Statystyka_miesiac(-1);
    }
}

void TF_Kalendarium::PomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("Kalendarz.htm"));
}

void TF_Kalendarium::keyPressEvent(QKeyEvent* e)
{
    // Escape closes an open deletion wizard first, and only otherwise leaves the dialog.
    if (e->key() == Qt::Key_Escape) {
        if (ui->Panel_usun->isVisible())
            Anuluj_usunClick();
        else
            reject();
        return;
    }
    // Return and Enter are swallowed, so QDialog's default-button handling does not close the
    // calendar.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

bool TF_Kalendarium::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->SG1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            NotatkaClick();
            return true;
        }
    }
    if (watched == ui->fraza && e->type() == QEvent::FocusIn) {
        for (QPushButton* b : {ui->szukaj, ui->znajdz, ui->wszystkie})
            paintText(b, Qt::black);
        // Entering the field clears it, including a phrase left over from an earlier search.
        ui->fraza->clear();
        ui->fraza->setStyleSheet(
            QStringLiteral("color: black; font-weight: bold; background-color: rgb(255, 255, 204);"));
        paintText(ui->et_szukaj, Qt::blue);
    } else if (e->type() == QEvent::FocusOut &&
               ((watched == ui->fraza && QApplication::focusWidget() != ui->szukaj) ||
                (watched == ui->szukaj && QApplication::focusWidget() != ui->fraza))) {
        // Tab from the phrase to "Szukaj" keeps the phrase for the button; leaving either restores
        // the invitation.
        ui->fraza->setText(Placeholder);
        paintText(ui->fraza, Grey, QStringLiteral("white"));
        paintText(ui->et_szukaj, Qt::black);
    }
    return QDialog::eventFilter(watched, e);
}
