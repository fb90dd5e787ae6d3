/*
 * Counts the actions one equipment item or one member took part in, year by year, and shows them
 * as a list, a tree of one year's actions with details, and two bar charts. The load is driven by
 * timers. showEvent calls FormActivate, which arms a single-shot timer. Its tick calls loadNow,
 * which fills the year list and has Laduj_Statystyke reset everything and start the zero-interval
 * step timer. Each step handles one year, then stage2 fills the list and the charts, and finish
 * restores the controls. m_stop, m_loading and m_cursorSet are shared by every stage.
 */
#include "Frm_Sprzet_statystyki.h"

#include "BarChartView.h"
#include "BusyCursor.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "FormKeys.h"
#include "ImageList.h"
#include "Pace.h"
#include "Page.h"
#include "WorkingState.h"
#include "ui_Frm_Sprzet_statystyki.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QKeyEvent>
#include <QValueAxis>

namespace {

const QColor BarColour(0, 0, 160); // 10485760 as 0x00BBGGRR
const QString YearsCaption = QStringLiteral("Wykres wg lat");
const QString TypesCaption = QStringLiteral("Wykres wg typu");
const QString Back = QStringLiteral("< Cofnij");

// Column indices of Lista and Drzewo, in the same order as the widths passed to
// Page::setColumnWidths in the constructor.
enum { ListLp, ListCount, ListYear, ListHours };
enum { TreeId, TreeType, TreeRegistry };

// A bar chart with one series of one set, titled, without a legend, with value marks.
void setUpChart(BarChartView* view, const QString& title, QAbstractBarSeries* series, bool view3D)
{
    // The single set is appended before the series joins the chart, so barsOf can later find it as
    // set 0 of series 0. For a horizontal series the category axis goes on the left and the value
    // axis at the bottom; for vertical bars it is the other way round.
    QChart* chart = view->chart();
    chart->setTitle(title);
    chart->legend()->hide();
    auto* set = new QBarSet(QString());
    set->setColor(BarColour);
    series->append(set);
    series->setLabelsVisible(true);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis(chart);
    auto* values = new QValueAxis(chart);
    values->setLabelFormat(QStringLiteral("%d"));
    const bool across = series->type() == QAbstractSeries::SeriesTypeHorizontalBar;
    chart->addAxis(categories, across ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(values, across ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(values);
    view->setView3D(view3D);
}

// Null when the chart has no series or its first one is not a bar series; value(0) avoids an
// out-of-range index on an empty list.
QBarSet* barsOf(BarChartView* view)
{
    auto* series = qobject_cast<QAbstractBarSeries*>(view->chart()->series().value(0));
    return series ? series->barSets().value(0) : nullptr;
}

// Returns the first category axis of the chart; setUpChart adds exactly one per chart.
QBarCategoryAxis* categoriesOf(BarChartView* view)
{
    for (QAbstractAxis* axis : view->chart()->axes()) {
        if (auto* c = qobject_cast<QBarCategoryAxis*>(axis))
            return c;
    }
    return nullptr;
}

QValueAxis* valuesOf(BarChartView* view)
{
    for (QAbstractAxis* axis : view->chart()->axes()) {
        if (auto* v = qobject_cast<QValueAxis*>(axis))
            return v;
    }
    return nullptr;
}

// Empties the bars and the labels but keeps the series and axes, so setPoints can refill the same
// chart on a repeated load.
void clearChart(BarChartView* view)
{
    if (QBarSet* set = barsOf(view))
        set->remove(0, set->count());
    if (QBarCategoryAxis* c = categoriesOf(view))
        c->clear();
}

// All points at once: each single point would lay the chart out anew.
void setPoints(BarChartView* view, const QList<qreal>& values, const QStringList& labels)
{
    // The category axis refuses a repeated label; labels are distinct by construction.
    barsOf(view)->append(values);
    categoriesOf(view)->append(labels);
    // An empty list gives a highest value of 0, which is also used to set the value axis range.
    const qreal highest = values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend());
    setWholeNumberRange(valuesOf(view), highest);
}

} // namespace

TF_Sprzet_statystyki::TF_Sprzet_statystyki(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TF_Sprzet_statystyki>())
{
    ui->setupUi(this);
    new FormKeys(this, [this] { pomocClick(); });
    // The wait cursor is pushed once here and popped only once, by finish or, if no load ever
    // ended, by the destructor; m_cursorSet records which of the two still has to pop it.
    QApplication::setOverrideCursor(Qt::WaitCursor); // restored when the load ends
    m_cursorSet = true;
    ui->PageControl1->setCurrentIndex(0);
    ui->btn_Stop->hide();

    // Four widths for Lp, count, year and hours, then three for id, type and registry.
    Page::setColumnWidths(ui->Lista, {38, 280, 100, 200});
    Page::setColumnWidths(ui->Drzewo, {70, 205, 150});

    setUpChart(ui->wykres, QStringLiteral("Statystyka wyjazdów"), new QBarSeries, true);
    setUpChart(ui->Wykres2, QStringLiteral("Wykres akcji według typów"), new QHorizontalBarSeries, false);

    // Single-shot, so each show starts exactly one load, 100 ms of pace time later.
    m_timer.setSingleShot(true);
    m_timer.setInterval(pace::ms(100));
    connect(&m_timer, &QTimer::timeout, this, &TF_Sprzet_statystyki::Timer1Timer);
    // With interval 0 the step runs whenever the event loop is idle, so between years the window
    // repaints and a click on STOP is handled.
    m_step.setInterval(0);
    connect(&m_step, &QTimer::timeout, this, &TF_Sprzet_statystyki::stage1Step);

    connect(ui->btn_Stop, &QPushButton::clicked, this, &TF_Sprzet_statystyki::btn_StopClick);
    connect(ui->Lista, &QTreeWidget::itemSelectionChanged, this, &TF_Sprzet_statystyki::ListaClick);
    connect(ui->Drzewo, &QTreeWidget::itemSelectionChanged, this, &TF_Sprzet_statystyki::DrzewoClick);
    connect(ui->Wyk, &QPushButton::clicked, this, &TF_Sprzet_statystyki::WykClick);
    connect(ui->Wyk2, &QPushButton::clicked, this, &TF_Sprzet_statystyki::Wyk2Click);
    connect(ui->Anuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Sprzet_statystyki::pomocClick);
    for (QPushButton* b : {ui->Zapisz1, ui->Zapisz2})
        connect(b, &QPushButton::clicked, this, &TF_Sprzet_statystyki::ZapiszClick);
    for (QPushButton* b : {ui->Drukuj1, ui->Drukuj2})
        connect(b, &QPushButton::clicked, this, &TF_Sprzet_statystyki::DrukujClick);
    for (QPushButton* b : {ui->Zoom_in1, ui->Zoom_in2})
        connect(b, &QPushButton::clicked, this, &TF_Sprzet_statystyki::ZoomInClick);
    for (QPushButton* b : {ui->Zoom_out1, ui->Zoom_out2})
        connect(b, &QPushButton::clicked, this, &TF_Sprzet_statystyki::ZoomOutClick);
    for (QPushButton* b : {ui->Reset1, ui->Reset2})
        connect(b, &QPushButton::clicked, this, &TF_Sprzet_statystyki::ResetZoomClick);
    connect(ui->ch_et1, &QCheckBox::toggled, ui->wykres, &BarChartView::setMarksVisible);
    connect(ui->ch_et2, &QCheckBox::toggled, ui->Wykres2, &BarChartView::setMarksVisible);
    connect(ui->ch_3d1, &QCheckBox::toggled, ui->wykres, &BarChartView::setView3D);
    connect(ui->ch_3d2, &QCheckBox::toggled, ui->Wykres2, &BarChartView::setView3D);
}

TF_Sprzet_statystyki::~TF_Sprzet_statystyki()
{
    if (m_cursorSet)
        QApplication::restoreOverrideCursor();
}

void TF_Sprzet_statystyki::setSubject(callouts::Subject subject, int subjectId)
{
    typ = subject;
    id = subjectId;
}

void TF_Sprzet_statystyki::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormActivate();
}

// Runs on every show. It shows the loading panel and marks the window as loading, so Escape cannot
// close it until finish.
void TF_Sprzet_statystyki::FormActivate()
{
    ui->pan->show();
    m_loading = true;
    m_timer.start();
    ui->Panel3->setText(windowTitle());
}

void TF_Sprzet_statystyki::setLoadingText(const QString& text)
{
    ui->et_ladowanie->setText(text);
    // repaint paints the text at once, before the work that follows in the same call.
    ui->et_ladowanie->repaint();
}

void TF_Sprzet_statystyki::Timer1Timer()
{
    loadNow();
}

void TF_Sprzet_statystyki::loadNow()
{
    // Stopping the timer keeps a direct call of loadNow from being followed by a second load when
    // the timer would have fired.
    m_timer.stop();
    ui->StatusBar1->setText(QStringLiteral("Ładowanie danych..."));
    Laduj_rok();
    // Clears a stop left over from an earlier load before the new one starts; Anuluj and both
    // chart buttons stay disabled until finish.
    m_stop = false;
    for (QWidget* w :
         {static_cast<QWidget*>(ui->Anuluj), static_cast<QWidget*>(ui->Wyk2), static_cast<QWidget*>(ui->Wyk)})
        w->setEnabled(false);
    // Only prepares the load and starts the step timer; the data arrive in later ticks.
    Laduj_Statystyke();
}

void TF_Sprzet_statystyki::Laduj_rok()
{
    // The list is never emptied: a repeated load adds no year twice.
    const QStringList years = callouts::Store(db::hosted()).years(state().NIP_ID);
    // The check keeps a repeated load from listing any year twice.
    for (const QString& y : years) {
        if (ui->Lista_rok->findItems(y, Qt::MatchExactly).isEmpty())
            ui->Lista_rok->addItem(y);
    }
}

void TF_Sprzet_statystyki::Laduj_Statystyke()
{
    m_loading = true;
    setLoadingText(QStringLiteral("Ładowanie statystyki. Proszę czekać. Etap: [1] z [2]"));
    ui->btn_Stop->show();
    clearChart(ui->wykres);
    clearChart(ui->Wykres2);
    m_sum = 0;
    ui->Lista->clear();
    ui->Drzewo->clear();
    m_actions.clear();
    m_types.clear();
    ui->wykres->chart()->setTitle(windowTitle());
    // One progress unit per listed year; with three years the bar runs 0..3 as m_yearIndex
    // advances.
    ui->Pasek->setRange(0, ui->Lista_rok->count());
    ui->Pasek->setValue(0);
    // The hours column is 180 wide for members, 0 wide otherwise, and hidden completely for items.
    ui->Lista->setColumnWidth(ListHours, subject() == callouts::Subject::Member ? 180 : 0);
    ui->Lista->setColumnHidden(ListHours, subject() == callouts::Subject::Item);
    m_yearIndex = 0;
    m_step.start();
}

void TF_Sprzet_statystyki::stage1Step()
{
    // Stage 1 ends on STOP or after the last listed year. With no years at all, it goes straight
    // to stage2 without reading any action.
    if (m_stop || m_yearIndex >= ui->Lista_rok->count()) {
        m_step.stop();
        stage2();
        return;
    }
    // Only the first tick queries the database; later ticks just take that year's bucket. On
    // DbError the stepping stops and finish restores the controls before the error is rethrown.
    if (m_yearIndex == 0) {
        m_byYear.clear();
        try {
            const QList<callouts::Action> all =
                callouts::Store(db::hosted()).actions(state().NIP_ID, subject(), id);
            m_actions.reserve(all.size());
            for (const callouts::Action& a : all)
                m_byYear[a.year].append(a);
        } catch (const DbError&) {
            m_step.stop();
            finish();
            throw;
        }
    }
    // Years in the list with no actions give an empty bucket through value(); actions of years not
    // in the list never reach m_actions.
    const int year = ui->Lista_rok->item(m_yearIndex)->text().toInt();
    ++m_yearIndex;
    ui->Pasek->setValue(m_yearIndex);
    for (const callouts::Action& a : m_byYear.value(year)) {
        m_actions.append(a);
        callouts::countType(m_types, a.type);
    }
}

void TF_Sprzet_statystyki::stage2()
{
    // The buckets are no longer needed once stage 1 has copied them.
    m_byYear.clear();
    ui->Pasek->setValue(0);
    setLoadingText(QStringLiteral("Ładowanie statystyki. Proszę czekać. Etap: [2] z [2]"));
    QList<callouts::YearCount> years;
    // After STOP the year counts are not read, so the list and the year chart are left empty and
    // the type chart is not filled.
    if (!m_stop) {
        try {
            years = callouts::Store(db::hosted()).yearCounts(state().NIP_ID, subject(), id);
        } catch (const DbError&) {
            finish();
            throw;
        }
    }
    ui->Lista->setUpdatesEnabled(false);
    QList<qreal> values;
    QStringList labels;
    int n = 0;
    for (const callouts::YearCount& y : years) {
        auto* row = new QTreeWidgetItem(ui->Lista);
        row->setText(ListLp, QString::number(n + 1));
        row->setText(ListCount, QString::number(y.count));
        row->setText(ListYear, y.year);
        row->setText(ListHours, y.hours);
        // m_sum totals the per-year counts; finish shows it in the status bar.
        m_sum += y.count;
        values << y.count;
        // A null year becomes an empty label rather than a null string.
        labels << (y.year.isNull() ? QStringLiteral("") : y.year);
        ++n;
    }
    ui->Lista->setUpdatesEnabled(true);
    setPoints(ui->wykres, values, labels);
    if (!m_stop) {
        values.clear();
        labels.clear();
        for (const callouts::TypeCount& t : std::as_const(m_types)) {
            values << t.count;
            labels << t.type;
        }
        setPoints(ui->Wykres2, values, labels);
    }
    finish();
}

// The single end of a load, whether it finished, was stopped or failed; m_types is dropped because
// the type chart has already been built from it.
void TF_Sprzet_statystyki::finish()
{
    ui->Pasek->setValue(0);
    ui->StatusBar1->setText(QStringLiteral("W sumie: ") + QString::number(m_sum));
    m_types.clear();
    ui->btn_Stop->hide();
    ui->pan->hide();
    for (QWidget* w :
         {static_cast<QWidget*>(ui->Anuluj), static_cast<QWidget*>(ui->Wyk2), static_cast<QWidget*>(ui->Wyk)})
        w->setEnabled(true);
    m_stop = false;
    m_loading = false;
    if (m_cursorSet) {
        m_cursorSet = false;
        QApplication::restoreOverrideCursor();
    }
    emit loaded();
}

void TF_Sprzet_statystyki::btn_StopClick()
{
    m_stop = true;
}

void TF_Sprzet_statystyki::ListaClick()
{
    // Any selection change first drops the chosen action, so action() is none until the tree is
    // clicked again.
    id_akcji.reset();
    const QList<QTreeWidgetItem*> chosen = ui->Lista->selectedItems();
    if (chosen.isEmpty())
        return;
    ui->Panel_szcz->hide();
    // rok is kept for DrzewoClick's detail query and its caption.
    rok = chosen.first()->text(ListYear);
    const int year = rok.toInt();
    ui->Drzewo->clear();
    int count = 0;
    // Filters the actions already loaded, matching rok by number; choosing the row "2019" lists
    // every action whose year is 2019.
    for (const callouts::Action& a : std::as_const(m_actions)) {
        if (a.year != year)
            continue;
        auto* row = new QTreeWidgetItem(ui->Drzewo);
        row->setText(TreeId, QString::number(a.id));
        row->setText(TreeType, a.type);
        row->setText(TreeRegistry, a.registry);
        const int icon = callouts::iconOf(a.type);
        // The icon index is stored with the row as well as shown.
        row->setData(TreeId, Qt::UserRole, icon);
        row->setIcon(TreeId, imageList(icon));
        ++count;
    }
    ui->pan_drzewo->setText(QStringLiteral("Lista akcji: ") + QString::number(count));
    ui->Panle_tree->show();
}

void TF_Sprzet_statystyki::DrzewoClick()
{
    const QList<QTreeWidgetItem*> chosen = ui->Drzewo->selectedItems();
    if (chosen.isEmpty())
        return;
    BusyCursor busy;
    ui->Panel->clear();
    const QString action = chosen.first()->text(TreeId);
    // A row with a blank id hides the details instead of querying them.
    if (action.trimmed().isEmpty()) {
        id_akcji.reset();
        ui->Panel_szcz->hide();
        return;
    }
    id_akcji = action.toInt();
    ui->Panel->setText(QStringLiteral(" Szczegóły akcji - wyjazdu: ") + chosen.first()->text(TreeType) +
                       QStringLiteral("\\") + rok + QStringLiteral(" - ") + action);
    ui->Panel_szcz->show();
    callouts::ActionDetails d;
    try {
        // When no details are found the method returns and leaves the fields as they were.
        if (!callouts::Store(db::hosted()).details(state().NIP_ID, *id_akcji, rok, d))
            return;
    } catch (const DbError&) {
        // Unlike the load stages, this method catches the database error and reports it here.
        Dialogs::messageBox(
            this, QMessageBox::Critical, QStringLiteral("Błąd..."),
            QStringLiteral("W bazie Kestrov Lumenta są niespójne dane. Operacja została przerwana"));
        return;
    }
    ui->et_ewd->setText(d.registry);
    ui->et_wyjazd->setText(d.departure);
    ui->et_typ->setText(d.type);
    ui->et_miejsce->setText(d.place);
    ui->et_dowodca->setText(d.commander);
    ui->et_godz->setText(d.duration);
    ui->et_adres->setText(d.address);
    ui->et_miasto->setText(d.town);
    ui->et_user->setText(d.participants);
    ui->et_sprzet->setText(d.items);
}

void TF_Sprzet_statystyki::WykClick()
{
    // The button's caption serves as the state: YearsCaption means the list page is shown, any
    // other text means the year chart is.
    if (ui->Wyk->text() == YearsCaption) {
        ui->PageControl1->setCurrentIndex(1);
        ui->Wyk->setText(Back);
        ui->Wyk->setToolTip(QStringLiteral("Cofnij do listy"));
        ui->Wyk2->hide();
    } else {
        ui->PageControl1->setCurrentIndex(0);
        ui->Wyk->setText(YearsCaption);
        ui->Wyk->setToolTip(QStringLiteral("Pokaż wykres wg lat"));
        ui->Wyk2->show();
    }
}

void TF_Sprzet_statystyki::Wyk2Click()
{
    if (ui->Wyk2->text() == TypesCaption) {
        ui->PageControl1->setCurrentIndex(2);
        ui->Wyk2->setText(Back);
        ui->Wyk2->setToolTip(QStringLiteral("Cofnij do listy"));
        ui->Wyk->hide();
    } else {
        ui->PageControl1->setCurrentIndex(0);
        ui->Wyk2->setText(TypesCaption);
        ui->Wyk2->setToolTip(QStringLiteral("Pokaż wykres wg typu akcji"));
        ui->Wyk->show();
    }
}

void TF_Sprzet_statystyki::keyPressEvent(QKeyEvent* e)
{
    // Escape on a chart page returns to the list instead of closing the window.
    if (e->key() == Qt::Key_Escape && ui->PageControl1->currentIndex() != 0) {
        ui->PageControl1->setCurrentIndex(0);
        ui->Wyk->setText(QStringLiteral("Wykres"));
        ui->Wyk->setToolTip(QStringLiteral("Pokaż wykres..."));
        return;
    }
    if (e->key() == Qt::Key_Escape && m_loading)
        return; // closing waits for the load (or "STOP")
    QDialog::keyPressEvent(e);
}

void TF_Sprzet_statystyki::pomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("stat2.htm"), {});
}

BarChartView* TF_Sprzet_statystyki::shownChart() const
{
    // Page 1 gives the year chart; any other page, the list page included, gives the type chart.
    return ui->PageControl1->currentIndex() == 1 ? ui->wykres : ui->Wykres2;
}

void TF_Sprzet_statystyki::ZapiszClick()
{
    shownChart()->saveAsChosen(this, QStringLiteral("Windows Bitmap (*.bmp)"));
}

void TF_Sprzet_statystyki::DrukujClick()
{
    shownChart()->printOrWarn(this);
}

void TF_Sprzet_statystyki::ZoomInClick()
{
    // Both charts zoom together, by 10% per click, and both reset buttons become usable.
    ui->wykres->zoomBy(1.1);
    ui->Wykres2->zoomBy(1.1);
    ui->Reset1->setEnabled(true);
    ui->Reset2->setEnabled(true);
}

void TF_Sprzet_statystyki::ZoomOutClick()
{
    ui->wykres->zoomBy(0.9);
    ui->Wykres2->zoomBy(0.9);
    ui->Reset1->setEnabled(true);
    ui->Reset2->setEnabled(true);
}

void TF_Sprzet_statystyki::ResetZoomClick()
{
    ui->wykres->resetZoom();
    ui->Wykres2->resetZoom();
}

void openCalloutStatistics(QWidget* owner, callouts::Subject subject, int subjectId, const QString& caption)
{
    // A modal window on the stack: exec blocks until it closes, and it is freed on return.
    TF_Sprzet_statystyki window(owner);
    window.setSubject(subject, subjectId);
    window.setWindowTitle(caption);
    window.exec();
}

QString itemStatisticsCaption(const QString& name, const QString& model)
{
    // Name "Wóz" with model "GBA" gives "Statystka wyjazdów sprzętu: [Wóz - GBA]"; with a blank
    // model it gives "[Wóz]". A non-blank model is appended untrimmed.
    return QStringLiteral("Statystka wyjazdów sprzętu: [") + name +
           (model.trimmed().isEmpty() ? QString() : QStringLiteral(" - ") + model) + QStringLiteral("]");
}
