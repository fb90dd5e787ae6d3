/*
 * Builds five statistics of the active unit as charts: a month line chart, with a per-kind list
 * for actions; a per-town bar chart with its list; and a per-year chart of three bar sets. A panel
 * click or the dashboard timer calls chooseStatistic, which stores the choice in `id` and calls
 * GenerujClick. GenerujClick dispatches to runMonths, runTowns or runYears, which load the figures
 * from statistics::Store, refill the series, axes and lists, and then switch PC1 to the matching
 * page. Zoom, save, print and options act on whichever chart shownChart picks from the current
 * page. The pop-up menu exports whichever list it was opened on.
 */
#include "Frm_Statystyki.h"

#include "BarChartView.h"
#include "BusyCursor.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "FormKeys.h"
#include "Format.h"
#include "Frm_Chart_opcje.h"
#include "Frm_Export.h"
#include "ListTable.h"
#include "Pace.h"
#include "Page.h"
#include "WorkingState.h"
#include "ui_Frm_Statystyki.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Window title shown while a statistic is generated; chooseStatistic replaces it with the panel
// caption afterwards.
const QString Running = QStringLiteral("Generowanie statystyki. Czekaj...");

// Charts: white, no legend, titles in bold Arial.
void setUpChart(BarChartView* view, const QString& title)
{
    QChart* chart = view->chart();
    chart->setTitle(title);
    chart->setTitleFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
    chart->legend()->hide();
}

QValueAxis* countAxis(QChart* chart)
{
    // The "%g" label format prints whole counts without trailing decimals, so 5 reads 5 and not
    // 5.0.
    auto* values = new QValueAxis(chart);
    values->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(values, Qt::AlignLeft);
    return values;
}

// A value as the chart marks show it: hundredths at most, so a mark reads 4.08 and not 4.08333.
double markValue(double v)
{
    // Example: 4.08333 * 100 = 408.333, which rounds to 408 and divides back to 4.08; a value that
    // is already whole, such as 7, stays 7.
    return std::round(v * 100.0) / 100.0;
}

QBarCategoryAxis* categoriesOf(QChart* chart)
{
    // Returns the first category axis found; runTowns and runYears dereference the result, relying
    // on the constructor having added one to each bar chart.
    for (QAbstractAxis* axis : chart->axes()) {
        if (auto* c = qobject_cast<QBarCategoryAxis*>(axis))
            return c;
    }
    return nullptr;
}

QTreeWidgetItem* listRow(const QString& caption, const QString& count)
{
    auto* item = new QTreeWidgetItem(QStringList{caption, count});
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Fills a two-column list with one row per (caption, count) and, when the counts add up to more
// than 0, an empty row and the sum under `sumCaption`.
template <typename Rows, typename Caption, typename Count>
void fillCounts(QTreeWidget* list, const Rows& rows, Caption caption, Count count, const QString& sumCaption)
{
    // Updates stay off while rows are cleared and appended, so the list repaints once instead of
    // once per row.
    list->setUpdatesEnabled(false);
    list->clear();
    QList<QTreeWidgetItem*> items;
    int sum = 0;
    for (const auto& r : rows) {
        items.append(listRow(caption(r), QString::number(count(r))));
        sum += count(r);
    }
    // With no rows, or only zero counts, the list shows no sum. Counts 3, 0 and 2 give three rows,
    // a blank row and a sum of 5.
    if (sum > 0) {
        items.append(listRow(QString(), QString()));
        items.append(listRow(sumCaption, QString::number(sum)));
    }
    list->addTopLevelItems(items);
    list->setUpdatesEnabled(true);
}

} // namespace

TF_Statystyki::TF_Statystyki(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TF_Statystyki>())
{
    ui->setupUi(this);
    new FormKeys(this, [this] { pomocClick(); });
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    // The size from the form is a minimum: the window grows to at least 1000 by 680 but is never
    // shrunk.
    resize(std::max(width(), 1000), std::max(height(), 680));

    // The month chart: one red line, width 2, with its points and their value marks.
    setUpChart(ui->Chart_Linie, QString());
    m_line = new QLineSeries(ui->Chart_Linie->chart());
    m_line->setPen(QPen(Qt::red, 2));
    m_line->setPointsVisible(true);
    m_line->setMarkerSize(3);
    m_line->setPointLabelsVisible(true);
    m_line->setPointLabelsFormat(QStringLiteral("@yPoint"));
    m_line->setPointLabelsClipping(false);
    QChart* lines = ui->Chart_Linie->chart();
    lines->addSeries(m_line);
    auto* months = new QCategoryAxis(lines);
    // The labels sit on the month numbers 1 to 12, which are the x values setMonthPoints gives the
    // points.
    months->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int m = 1; m <= 12; ++m)
        months->append(statistics::monthLabels().at(m - 1), m);
    // Half a month of padding on each side keeps the January and December points off the chart's
    // edges.
    months->setRange(0.5, 12.5);
    lines->addAxis(months, Qt::AlignBottom);
    m_line->attachAxis(months);
    m_lineCounts = countAxis(lines);
    m_line->attachAxis(m_lineCounts);

    // The towns chart: one red bar series with value marks.
    setUpChart(ui->wykres2, QStringLiteral("Wykres ilości: Akcji - Miejscowości"));
    auto* townSeries = new QBarSeries(ui->wykres2->chart());
    m_towns = new QBarSet(QString());
    m_towns->setColor(Qt::red);
    townSeries->append(m_towns);
    townSeries->setLabelsVisible(true);
    ui->wykres2->chart()->addSeries(townSeries);
    auto* townAxis = new QBarCategoryAxis(ui->wykres2->chart());
    ui->wykres2->chart()->addAxis(townAxis, Qt::AlignBottom);
    townSeries->attachAxis(townAxis);
    m_townCounts = countAxis(ui->wykres2->chart());
    townSeries->attachAxis(m_townCounts);
    connect(townSeries, &QBarSeries::clicked, this,
            [this](int index, QBarSet*) { wykres2ClickSeries(index); });

    // The years chart: red actions, green hours, blue competitions, side by side.
    setUpChart(ui->Wykres_Lata, QStringLiteral("Statystyka akcji - wyjazdów na przełomie lat..."));
    auto* yearSeries = new QBarSeries(ui->Wykres_Lata->chart());
    const QColor colours[3] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        m_years[i] = new QBarSet(QString());
        m_years[i]->setColor(colours[i]);
        yearSeries->append(m_years[i]);
    }
    yearSeries->setLabelsVisible(true);
    ui->Wykres_Lata->chart()->addSeries(yearSeries);
    auto* yearAxis = new QBarCategoryAxis(ui->Wykres_Lata->chart());
    ui->Wykres_Lata->chart()->addAxis(yearAxis, Qt::AlignBottom);
    yearSeries->attachAxis(yearAxis);
    m_yearCounts = countAxis(ui->Wykres_Lata->chart());
    yearSeries->attachAxis(m_yearCounts);

    for (QTreeWidget* list : {ui->Lista_akcje_typ, ui->Lista}) {
        list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        list->header()->setSectionsClickable(false);
        // Lista gets columns 450 and 140 wide, Lista_akcje_typ 480 and 100.
        Page::setColumnWidths(list, {list == ui->Lista ? 450 : 480, list == ui->Lista ? 140 : 100});
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
            // The menu and its single action are shared by both lists, so the list it was opened
            // on is remembered here for exportList.
            m_menuList = list;
            m_menu->popup(list->viewport()->mapToGlobal(at));
        });
    }
    // Per-pixel scrolling makes the scroll bar's value a pixel offset, which the 50-pixel
    // adjustment in wykres2ClickSeries relies on.
    ui->Lista->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("menu"));
    m_menu->addAction(ui->DrukujEksportujlist1);
    connect(ui->DrukujEksportujlist1, &QAction::triggered, this,
            [this] { exportList(m_menuList ? m_menuList : ui->Lista); });

    // Creation: the data years in the year list with the working year chosen, or the first.
    const QStringList years = state().dataYearNames();
    ui->cmb->addItems(years);
    const int current = ui->cmb->findText(state().Rok_roboczy.trimmed());
    // The working year is selected if it is listed, otherwise the first year; with no years the
    // index is -1. This runs before cmbChange is connected, so the initial selection does not
    // switch the working year.
    ui->cmb->setCurrentIndex(current >= 0 ? current : (years.isEmpty() ? -1 : 0));
    ui->PC1->setCurrentIndex(StartPage);
    paintPanels(nullptr);

    const std::pair<QPushButton*, int> panels[] = {
        {ui->P1, Actions}, {ui->P2, Hours}, {ui->P3, Competitions}, {ui->P4, Towns}, {ui->P5, Years}};
    for (const auto& [button, statistic] : panels)
        connect(button, &QPushButton::clicked, this, [this, s = statistic] { statisticClick(s); });
    connect(ui->Generuj, &QPushButton::clicked, this, &TF_Statystyki::GenerujClick);
    connect(ui->cmb, &QComboBox::currentIndexChanged, this, &TF_Statystyki::cmbChange);
    connect(ui->Modeluj, &QToolButton::clicked, this, &TF_Statystyki::ModelujClick);
    connect(ui->linie_3d, &QCheckBox::toggled, this, &TF_Statystyki::linie_3dClick);
    connect(ui->ch_etykiety, &QCheckBox::toggled, this, &TF_Statystyki::ch_etykietyClick);
    for (QPushButton* b : {ui->Zapisz1, ui->Zapisz2, ui->Zapisz3})
        connect(b, &QPushButton::clicked, this, &TF_Statystyki::ZapiszClick);
    for (QPushButton* b : {ui->Drukuj1, ui->Drukuj2, ui->Drukuj3})
        connect(b, &QPushButton::clicked, this, &TF_Statystyki::DrukujClick);
    for (QPushButton* b : {ui->zoom_in1, ui->zoom_in2, ui->zoom_in3})
        connect(b, &QPushButton::clicked, this, [this] { zoomClick(1.1); });
    for (QPushButton* b : {ui->zoom_out1, ui->zoom_out2, ui->zoom_out3})
        connect(b, &QPushButton::clicked, this, [this] { zoomClick(0.9); });
    for (QPushButton* b : {ui->reset, ui->reset2, ui->Reset3})
        connect(b, &QPushButton::clicked, this, &TF_Statystyki::resetClick);
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Statystyki::pomocClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &QDialog::reject);

    m_timer1.setInterval(pace::ms(300));
    // Single-shot, so the dashboard's statistic runs only once per start.
    m_timer1.setSingleShot(true);
    connect(&m_timer1, &QTimer::timeout, this, &TF_Statystyki::Timer1Timer);
}

TF_Statystyki::~TF_Statystyki() = default;

void TF_Statystyki::open(QWidget* owner)
{
    std::unique_ptr<TF_Statystyki> window;
    {
        BusyCursor busy;
        // The busy cursor covers only construction; its scope ends before exec so the modal window
        // runs with the normal cursor.
        window = std::make_unique<TF_Statystyki>(owner);
    }
    window->exec();
}

void TF_Statystyki::stat_godz_rokClick(QWidget* owner)
{
    std::unique_ptr<TF_Statystyki> window;
    {
        BusyCursor busy;
        window = std::make_unique<TF_Statystyki>(owner);
        window->setWindowTitle(Running);
        // With `opcja` set, the showEvent starts Timer1, and the statistic runs once the window is
        // on screen instead of inside construction. P2 is painted at once so the chosen panel
        // shows before the data arrive.
        window->opcja = true;
        window->paintPanels(window->ui->P2);
    }
    window->exec();
}

void TF_Statystyki::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Statystyki::FormActivate()
{
    // Called on every showing; after Timer1Timer clears `opcja`, later showings do nothing.
    if (opcja)
        m_timer1.start();
}

// The dashboard's statistic runs once, at the first showing; returning from the chart options
// window does not run it again.
void TF_Statystyki::Timer1Timer()
{
    m_timer1.stop();
    opcja = false;
    // `false` keeps P2's painting from stat_godz_rokClick and only clears any other panel.
    chooseStatistic(Hours, false);
}

QPushButton* TF_Statystyki::panel(int statistic) const
{
    switch (statistic) {
    case Actions:
        return ui->P1;
    case Hours:
        return ui->P2;
    case Competitions:
        return ui->P3;
    case Towns:
        return ui->P4;
    case Years:
        return ui->P5;
    }
    // Any other value, including 0 before the first choice, has no panel; callers treat null as no
    // statistic.
    return nullptr;
}

// The chosen statistic's panel is drawn lowered with lime text, the others raised with yellow text
// (the style sheet of Panel_L reads `wybrany`).
void TF_Statystyki::paintPanels(const QPushButton* chosen)
{
    for (QPushButton* p : {ui->P1, ui->P2, ui->P3, ui->P4, ui->P5}) {
        p->setProperty("wybrany", p == chosen);
        // Unpolish and polish make the style sheet re-evaluate the changed `wybrany` property;
        // without them the look would not change.
        p->style()->unpolish(p);
        p->style()->polish(p);
    }
}

void TF_Statystyki::statisticClick(int statistic)
{
    chooseStatistic(statistic, true);
}

void TF_Statystyki::chooseStatistic(int statistic, bool paint)
{
    QPushButton* chosen = panel(statistic);
    if (!chosen)
        return;
    setWindowTitle(Running);
    ui->Panel3->setText(statistic == Years ? QStringLiteral("Statystyka: Akcji wyjazdów na przełomie lat")
                                           : QStringLiteral("Statystyka: ") + chosen->text());
    // `id` must be set before GenerujClick, which reads the statistic from it.
    id = statistic;
    ui->Generuj->setEnabled(true);
    // The opener of the dashboard has painted its panel already; the others are reset either way.
    if (paint) {
        paintPanels(chosen);
    } else {
        for (QPushButton* p : {ui->P1, ui->P2, ui->P3, ui->P4, ui->P5}) {
            if (p != chosen && p->property("wybrany").toBool()) {
                p->setProperty("wybrany", false);
                p->style()->unpolish(p);
                p->style()->polish(p);
            }
        }
    }
    GenerujClick();
    setWindowTitle(ui->Panel3->text());
}

void TF_Statystyki::GenerujClick()
{
    const int statistic = id;
    // With `id` still 0, Generuj does nothing.
    if (!panel(statistic))
        return;
    ui->pasek->show();
    {
        BusyCursor busy;
        // Each run resets the month chart's view and applies the current 3-D and value-mark check
        // boxes, so a new run follows the controls.
        ui->Chart_Linie->setOrthogonal(true);
        ui->Chart_Linie->setView3D(ui->linie_3d->isChecked());
        m_line->setPointLabelsVisible(ui->ch_etykiety->isChecked());
        try {
            if (statistic == Towns)
                runTowns();
            else if (statistic == Years)
                runYears();
            else
                runMonths(statistic);
        } catch (const DbError& e) {
            // The page shown before the run stays; the gauge and the cursor are restored.
            ui->pasek->hide();
            ui->pasek->setValue(0);
            Dialogs::showDbError(e);
            return;
        }
        // The chart controls appear only after a successful run; cmbChange hides them again.
        ui->ch_etykiety->show();
        ui->linie_3d->show();
        ui->Modeluj->show();
        ui->Generuj->setText(QStringLiteral("Cofnij"));
        // Towns and Years have their own pages; Actions, Hours and Competitions share the month
        // page.
        ui->PC1->setCurrentIndex(statistic == Towns ? TownPage : statistic == Years ? YearsPage : MonthPage);
        // A page gets its size when it is shown; the lists' heights follow it.
        ui->PC1->currentWidget()->setGeometry(ui->PC1->contentsRect());
        ui->PC1->currentWidget()->layout()->activate();
        fitLayout();
    }
    ui->pasek->hide();
    ui->pasek->setValue(0);
}

void TF_Statystyki::runMonths(int statistic)
{
    const WorkingState& s = state();
    const QString year = ui->cmb->currentText();
    statistics::Store store(db::hosted());
    ui->pasek->setRange(0, 12);
    QList<double> values;
    QList<statistics::KindCount> kinds;
    QString title;
    if (statistic == Actions) {
        // Actions are queried for the working year, while hours and competitions use the year
        // shown in the list; the title always names the working year.
        values = store.actionsPerMonth(s.NIP_ID, s.Rok_roboczy);
        kinds = store.actionsPerKind(s.NIP_ID, s.Rok_roboczy);
        title = ui->P1->text();
    } else if (statistic == Hours) {
        values = store.hoursPerMonth(s.NIP_ID, year);
        title = ui->P2->text();
    } else {
        values = store.competitionsPerMonth(s.NIP_ID, year);
        title = ui->P3->text();
    }
    ui->Chart_Linie->chart()->setTitle(ui->Panel2->text() + QStringLiteral(": ") + title +
                                       QStringLiteral(" - [") + s.Rok_roboczy + QLatin1Char(']'));
    setMonthPoints(values);
    // The per-kind list panel is shown only for actions; for hours and competitions it is hidden
    // and the list keeps its earlier rows.
    ui->Panel_Akcje_typ->setVisible(statistic == Actions);
    if (statistic == Actions) {
        fillCounts(
            ui->Lista_akcje_typ, kinds, [](const statistics::KindCount& k) { return k.kind; },
            [](const statistics::KindCount& k) { return k.count; }, QStringLiteral("W sumie:"));
    }
    ui->pasek->setValue(12);
}

void TF_Statystyki::setMonthPoints(const QList<double>& values)
{
    QList<QPointF> points;
    double highest = 0;
    for (int m = 0; m < values.size(); ++m) {
        // Point x values are 1 to 12 to match the month axis. Marks show the rounded value, while
        // the axis range uses the raw values.
        points.append(QPointF(m + 1, markValue(values.at(m))));
        highest = std::max(highest, values.at(m));
    }
    m_line->replace(points);
    setWholeNumberRange(m_lineCounts, highest);
}

void TF_Statystyki::runTowns()
{
    const WorkingState& s = state();
    ui->pasek->setValue(0);
    const QList<statistics::TownCount> towns =
        statistics::Store(db::hosted()).actionsPerTown(s.NIP_ID, ui->cmb->currentText());
    // A range of at least 0 to 1: with no towns, a 0 to 0 range would turn QProgressBar into a
    // busy indicator.
    ui->pasek->setRange(0, std::max<int>(1, int(towns.size())));
    // Old bars and categories are removed first, so a rerun replaces the chart instead of
    // appending to it.
    m_towns->remove(0, m_towns->count());
    QChart* chart = ui->wykres2->chart();
    QBarCategoryAxis* axis = categoriesOf(chart);
    axis->clear();
    chart->setTitle(QStringLiteral("Wykres ilości: Akcji - Miejscowości - [") + s.Rok_roboczy +
                    QLatin1Char(']'));
    QList<qreal> values;
    QStringList labels;
    int highest = 0;
    for (const statistics::TownCount& t : towns) {
        values.append(t.count);
        // The axis refuses an empty category: the town without a name is charted under a blank.
        labels.append(t.town.isEmpty() ? QStringLiteral(" ") : t.town);
        highest = std::max(highest, t.count);
    }
    m_towns->append(values);
    axis->append(labels);
    setWholeNumberRange(m_townCounts, highest);
    fillCounts(
        ui->Lista, towns, [](const statistics::TownCount& t) { return t.town; },
        [](const statistics::TownCount& t) { return t.count; }, QStringLiteral("W sumie akcji:"));
    ui->pasek->setValue(ui->pasek->maximum());
}

void TF_Statystyki::runYears()
{
    ui->pasek->setValue(0);
    const QList<statistics::YearFigures> years = statistics::Store(db::hosted()).perYear(state().NIP_ID);
    ui->pasek->setRange(0, std::max<int>(1, int(years.size())));
    QChart* chart = ui->Wykres_Lata->chart();
    for (QBarSet* set : m_years)
        set->remove(0, set->count());
    QBarCategoryAxis* axis = categoriesOf(chart);
    axis->clear();
    QList<qreal> actions, hours, competitions;
    QStringList labels;
    double highest = 0;
    for (const statistics::YearFigures& y : years) {
        actions.append(y.actions);
        hours.append(markValue(y.hours));
        competitions.append(y.competitions);
        labels.append(QString::number(y.year));
        // The count axis must cover the tallest bar of any of the three sets, so the maximum is
        // taken over actions, raw hours and competitions together.
        highest = std::max({highest, double(y.actions), y.hours, double(y.competitions)});
    }
    m_years[0]->append(actions);
    m_years[1]->append(hours);
    m_years[2]->append(competitions);
    axis->append(labels);
    setWholeNumberRange(m_yearCounts, highest);
    ui->pasek->setValue(ui->pasek->maximum());
}

void TF_Statystyki::cmbChange(int index)
{
    const QString year = ui->cmb->itemText(index);
    // Index -1 (empty list) and re-choosing the working year are ignored. A real change returns to
    // the start page and clears the panel painting, but `id` keeps the last statistic.
    if (index < 0 || year == state().Rok_roboczy)
        return;
    switchWorkingYear(year);
    ui->ch_etykiety->hide();
    ui->linie_3d->hide();
    ui->Modeluj->hide();
    paintPanels(nullptr);
    ui->PC1->setCurrentIndex(StartPage);
}

BarChartView* TF_Statystyki::shownChart() const
{
    // Any page other than the town and years pages, the start page included, yields the month
    // chart.
    switch (ui->PC1->currentIndex()) {
    case TownPage:
        return ui->wykres2;
    case YearsPage:
        return ui->Wykres_Lata;
    default:
        return ui->Chart_Linie;
    }
}

void TF_Statystyki::ModelujClick()
{
    TF_Chart_opcje* options = TF_Chart_opcje::instance();
    // The options window is one shared instance; it is pointed at the chart of the current page
    // each time it is opened.
    options->Docelowy_wykres = shownChart();
    options->show();
    options->raise();
}

void TF_Statystyki::closeChartOptions()
{
    TF_Chart_opcje* options = TF_Chart_opcje::instance();
    // Called from both done and closeEvent, so the shared options window, which may still point at
    // one of this window's charts, is closed however the dialog ends.
    if (options->isVisible())
        options->close();
}

void TF_Statystyki::done(int result)
{
    closeChartOptions();
    QDialog::done(result);
}

void TF_Statystyki::closeEvent(QCloseEvent* e)
{
    closeChartOptions();
    QDialog::closeEvent(e);
}

void TF_Statystyki::linie_3dClick()
{
    const bool on = ui->linie_3d->isChecked();
    for (BarChartView* chart : {ui->Chart_Linie, ui->wykres2, ui->Wykres_Lata})
        chart->setView3D(on);
    // Modelling is offered only while the 3-D view is on.
    ui->Modeluj->setEnabled(on);
}

void TF_Statystyki::ch_etykietyClick()
{
    const bool on = ui->ch_etykiety->isChecked();
    m_line->setPointLabelsVisible(on);
    ui->wykres2->setMarksVisible(on);
    ui->Wykres_Lata->setMarksVisible(on);
}

void TF_Statystyki::ZapiszClick()
{
    shownChart()->saveAsChosen(this, QStringLiteral("Windows Bitmap (*.bmp)"));
}

void TF_Statystyki::DrukujClick()
{
    shownChart()->printOrWarn(this);
}

void TF_Statystyki::zoomClick(double factor)
{
    shownChart()->zoomBy(factor);
    // Only the town and month pages enable their reset buttons here; zooming the years chart
    // leaves Reset3 as it is.
    if (ui->PC1->currentIndex() == TownPage)
        ui->reset2->setEnabled(true);
    else if (ui->PC1->currentIndex() == MonthPage)
        ui->reset->setEnabled(true);
}

void TF_Statystyki::resetClick()
{
    shownChart()->resetZoom();
}

void TF_Statystyki::wykres2ClickSeries(int index)
{
    // Null for an index past the rows, so a click that matches no row does nothing.
    QTreeWidgetItem* row = ui->Lista->topLevelItem(index);
    if (!row)
        return;
    BusyCursor busy;
    ui->Lista->setFocus();
    ui->Lista->setCurrentItem(row);
    row->setSelected(true);
    // The row stands about 50 pixels below the top of the list.
    ui->Lista->scrollToItem(row, QAbstractItemView::PositionAtTop);
    QScrollBar* bar = ui->Lista->verticalScrollBar();
    // Example: a row scrolled to pixel 400 at the top leaves the bar at 350, which shows 50 pixels
    // of the list above it.
    bar->setValue(bar->value() - 50);
}

void TF_Statystyki::exportList(QTreeWidget* list)
{
    const QString header = list == ui->Lista ? QStringLiteral("Ilościowa lista akcji")
                                             : QStringLiteral("Lista akcji według typu");
    // The heading follows the list: the town list exports as a quantity list, the kind list as a
    // list by type.
    TF_Export::exportList(this, ListTable::of(list), header);
}

void TF_Statystyki::pomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("Statystyki.htm"));
}

void TF_Statystyki::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    fitLayout();
}

void TF_Statystyki::fitLayout()
{
    // Example at the minimum height 680, with Panel4 40 and Panel1 30 high: half is 340, the kind
    // panel gets 340 - 40 - 30 - 20 = 250, and the splitter's top gets 340 - 30 - 30 = 280. Each
    // size is kept at least 60.
    const int half = height() / 2;
    ui->Panel_Akcje_typ->setFixedHeight(
        std::max(60, half - ui->Panel4->height() - ui->Panel1->height() - 20));
    const int top = std::max(60, half - ui->Panel1->height() - 30);
    ui->Splitter1->setSizes({top, std::max(60, ui->Splitter1->height() - top)});
    for (QTreeWidget* list : {ui->Lista_akcje_typ, ui->Lista}) {
        // The first column takes the list's width less the count column and 30 pixels: a 600-wide
        // list with a 140 count column gives 430. Widths of 50 or less leave the column as it is.
        const int first = list->width() - list->columnWidth(1) - 30;
        if (first > 50)
            Page::fitColumn(list, 0, first);
    }
}
