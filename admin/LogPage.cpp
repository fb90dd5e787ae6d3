/*
 * Lists the account's activity log. A filter panel chooses a day, a period or a month of a year,
 * and Szukaj_LogiClick reads the rows through log_list::load while the shell's progress panel is
 * shown. A row painter holds a pointer back to the page and asks rowColour, which reads the list's
 * current text, for each row's colour. Return in either date picker runs the search. The year
 * combo is filled from the working state's years on its first offer.
 */
#include "LogPage.h"

#include "BusyCursor.h"
#include "CellPainter.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "Frm_Export.h"
#include "Frm_SearchLV.h"
#include "ListTable.h"
#include "LogList.h"
#include "PageList.h"
#include "Shell.h"
#include "WorkingState.h"
#include "ui_LogPage.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

// This is the height of the open filter panel. openFilters pins both the minimum and the maximum
// to it, or both to 0 when the panel is closed.
constexpr int OpenFilterHeight = 63;
const QString DayModeCaption = QStringLiteral("Wpisy z dnia od:");

// Paints each row of the log in the colour of its object kind and operation.
class LogRowPainter : public CellPainter
{
public:
    explicit LogRowPainter(const LogPage* page, QObject* parent) : CellPainter(parent), m_page(page) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The colour comes from the row's current text, so it follows the row wherever sorting
        // moves it.
        const QColor colour = m_page->rowColour(index.row());
        if (!colour.isValid()) {
            CellPainter::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem coloured(option);
        // The colour is set for all three groups, so it is kept whether the window is active,
        // inactive or disabled.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            coloured.palette.setColor(group, QPalette::Text, colour);
        CellPainter::paint(painter, coloured, index);
    }

private:
    const LogPage* m_page;
};

} // namespace

LogPage::LogPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::LogPage>())
{
    ui->setupUi(this);
    const QDate today = QDate::currentDate();
    ui->D_Logi1->setDate(today);
    ui->D_Logi2->setDate(today);
    // Combo index 0 is January, so month m maps to index m-1, and Szukaj_LogiClick adds the 1
    // back.
    ui->cmb_mies_logi->setCurrentIndex(today.month() - 1);

    PageList* logs = ui->Lista_logi;
    QStringList headers;
    for (const char* caption : {"Data", "Godz", "Typ obiektu", "Typ operacji", "Opis",
                                "Gmina / Jednostka OSP", "Wykonał(a)", "Kestrov"})
        headers << QString::fromUtf8(caption);
    logs->listModel()->setHeaders(headers);
    logs->setColumnWidths({90, 60, 150, 110, 300, 200, 130, 70});
    logs->setSortState(&sortState());
    // The list is the painter's parent, so the painter is deleted with the list.
    logs->setItemDelegate(new LogRowPainter(this, logs));

    connect(ui->filtry_log, &QAction::triggered, this, &LogPage::filtry_logClick);
    connect(ui->Anuluj_logi, &QPushButton::clicked, this, &LogPage::Anuluj_logiClick);
    connect(ui->Szukaj_Logi, &QPushButton::clicked, this, &LogPage::Szukaj_LogiClick);
    connect(ui->Odswiez_logi, &QAction::triggered, this, &LogPage::Szukaj_LogiClick);
    connect(ui->eksport_logi, &QAction::triggered, this, &LogPage::eksport_logiClick);
    connect(ui->r_logi_dzis, &QRadioButton::clicked, this, &LogPage::r_logi_dzisClick);
    connect(ui->r_mies_logi, &QRadioButton::clicked, this, &LogPage::r_mies_logiClick);
    for (QDateEdit* picker : {ui->D_Logi1, ui->D_Logi2})
        picker->installEventFilter(this);
    TF_SearchLV::attachQuickSearch(ui->Znajdz_logi, logs, search_list::ListPage::Log, this);
    // The page starts with the filter panel closed and its toggle unchecked.
    openFilters(false);
}

LogPage::~LogPage() = default;

PageList* LogPage::list() const
{
    return ui->Lista_logi;
}

QLineEdit* LogPage::searchEdit() const
{
    return ui->Znajdz_logi;
}

void LogPage::offerYears(const QStringList& years, const QString& workingYear)
{
    QComboBox* yearCombo = ui->cmb_rok_logi;
    // Years are added only on the first call; later calls only move the selection.
    if (yearCombo->count() == 0)
        yearCombo->addItems(years);
    // A year without actions carries a trailing blank in the list of data years.
    int current = -1;
    for (int i = 0; i < yearCombo->count() && current < 0; ++i) {
        if (yearCombo->itemText(i).trimmed() == workingYear)
            current = i;
    }
    // When no item matches, -1 leaves the combo with no selection.
    yearCombo->setCurrentIndex(current);
}

void LogPage::Logs_PCClick()
{
    offerYears(state().Lista_lat, state().Rok_roboczy);
    // A list that already has rows is shown as it stands; only an empty one is loaded here.
    if (ui->Lista_logi->rowCount() == 0)
        Szukaj_LogiClick();
    if (Shell* shell = Shell::get()) {
        shell->setStatus(1, QStringLiteral("Jesteś w: LOGACH"));
        shell->showPage(this);
    }
}

void LogPage::Szukaj_LogiClick()
{
    log_list::Filter filter;
    filter.byMonth = ui->r_mies_logi->isChecked();
    filter.from = ui->D_Logi1->date();
    filter.to = ui->D_Logi2->date();
    filter.month = ui->cmb_mies_logi->currentIndex() + 1;
    filter.year = ui->cmb_rok_logi->currentText();

    Shell* shell = Shell::get();
    // Without a shell, the load runs with no progress panel and no bar.
    QProgressBar* bar = shell ? shell->progressBar() : nullptr;
    // The error is kept and shown only after the busy cursor's scope ends, so the message is not
    // shown under the busy cursor.
    QString error;
    {
        BusyCursor busy;
        if (shell)
            shell->showProgressPanel(QStringLiteral("Ładowanie zapisanych logów. Czekaj..."));
        try {
            log_list::load(ui->Lista_logi->listModel(), filter, state().HEAD_ID, bar);
        } catch (const DbError& e) {
            // The list keeps the rows it showed.
            error = describeDbError(e);
        }
        // On a failed load the status line shows the not-refreshed text instead of a count.
        ui->SB_Logi->setText(error.isEmpty()
                                 ? QStringLiteral("Wpisów: [") + QString::number(ui->Lista_logi->rowCount()) +
                                       QLatin1Char(']')
                                 : ListView::notRefreshedText());
        // The panel goes first: a bar set on a shown panel repaints at once.
        if (shell)
            shell->hideProgressPanel();
        // This leaves the bar at 0 for the next load.
        if (bar)
            bar->setValue(0);
    }
    if (!error.isEmpty())
        Dialogs::unexpectedError(error);
}

void LogPage::openFilters(bool open)
{
    // Pinning both heights makes the layout give the panel exactly OpenFilterHeight or nothing.
    ui->Panel_Filtry_logi->setMaximumHeight(open ? OpenFilterHeight : 0);
    ui->Panel_Filtry_logi->setMinimumHeight(open ? OpenFilterHeight : 0);
    ui->Panel_Filtry_logi->setVisible(open);
    ui->filtry_log->setChecked(open);
}

void LogPage::filtry_logClick()
{
    // The panel's maximum height doubles as its state: 0 means closed, so the toggle then opens
    // it.
    openFilters(ui->Panel_Filtry_logi->maximumHeight() == 0);
}

void LogPage::Anuluj_logiClick()
{
    openFilters(false);
}

void LogPage::r_logi_dzisClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->D_Logi1, ui->D_Logi2, ui->et_do_logi})
        w->show();
    ui->cmb_mies_logi->hide();
    ui->cmb_rok_logi->hide();
    // The caption changes with the mode; the month-mode text set below has no trailing "od:".
    ui->r_logi_dzis->setText(DayModeCaption);
}

void LogPage::r_mies_logiClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->D_Logi1, ui->D_Logi2, ui->et_do_logi})
        w->hide();
    ui->cmb_mies_logi->show();
    ui->cmb_rok_logi->show();
    ui->r_logi_dzis->setText(QStringLiteral("Wpisy z dnia"));
}

void LogPage::eksport_logiClick()
{
    TF_Export::exportList(window(), ListTable::of(ui->Lista_logi), QStringLiteral("Lista zapisanych logów"));
}

QColor LogPage::rowColour(int row) const
{
    const PageList* logs = ui->Lista_logi;
    // A row outside the list gets an invalid colour, which makes the painter fall back to its
    // default.
    if (row < 0 || row >= logs->rowCount())
        return QColor();
    return log_list::rowColour(logs->text(row, log_list::ObjectKind), logs->text(row, log_list::Operation));
}

bool LogPage::eventFilter(QObject* watched, QEvent* e)
{
    // Only key presses in the two date pickers are taken here; every other event goes on to the
    // page.
    if (e->type() == QEvent::KeyPress && (watched == ui->D_Logi1 || watched == ui->D_Logi2)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Szukaj_LogiClick();
            // Returning true consumes the key, so the picker does not handle it as well.
            return true;
        }
    }
    return Page::eventFilter(watched, e);
}
