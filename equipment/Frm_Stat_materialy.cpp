/*
 * Shows how much water, foam agent, sorbent and Sintan the active unit used over a chosen year,
 * month or date range, as a four-row list and a bar chart. The constructor builds one bar series
 * with one set per entry of materialRows. GenerujClick empties the list and every set, asks
 * materials::sums for the period read by chosenPeriod, then writes list row i and appends figure i
 * to set i in that same order. The title of the last generated run is kept, so the export names
 * the period of the figures on screen. openMaterialStatistics opens the dialog modally once a unit
 * is active.
 */
#include "Frm_Stat_materialy.h"

#include "BarChartView.h"
#include "BusyCursor.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "EntryChecks.h"
#include "Format.h"
#include "Frm_Export.h"
#include "ListTable.h"
#include "Page.h"
#include "WorkingState.h"
#include "ui_Frm_Stat_materialy.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QKeyEvent>
#include <QLegendMarker>
#include <QValueAxis>

namespace {

// One material: its text in the list's first column, the label of its bar set and legend entry,
// and its bar colour.
struct Material
{
    QString row;   // the list's text
    QString label; // the series' label
    QColor colour;
};

// This order is shared by the bar sets made in the constructor and the figures array in
// GenerujClick, so index i names the same material in both; reordering one without the other
// mislabels the figures.
const QList<Material>& materialRows()
{
    static const QList<Material> rows{
        {QStringLiteral("Woda (w m3)"), QStringLiteral("Woda"), Qt::blue},
        {QStringLiteral("Środek pianotwórczy (w litrach)"), QStringLiteral("Środek"), Qt::green},
        {QStringLiteral("Sorbent (w kg)"), QStringLiteral("Sorbent"), Qt::yellow},
        {QStringLiteral("Sintan (w litrach)"), QStringLiteral("Sintan"), Qt::red},
    };
    return rows;
}

// value(0) gives a null pointer when the chart has no series, and qobject_cast gives null when the
// first series is not a bar series.
QBarSeries* seriesOf(BarChartView* view)
{
    return qobject_cast<QBarSeries*>(view->chart()->series().value(0));
}

} // namespace

TF_Stat_materialy::TF_Stat_materialy(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TF_Stat_materialy>())
{
    ui->setupUi(this);
    Page::setColumnWidths(ui->Lista, {350, 350});
    ui->Lista->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    ui->Lista->setAlternatingRowColors(false);
    ui->Lista->setStyleSheet(QStringLiteral("QTreeWidget::item { border: 1px solid #d0d0d0; }"));

    // One series of four sets: one bar per material, side by side, each in its colour.
    QChart* chart = ui->Wykres->chart();
    chart->setTitle(QStringLiteral("Statystyka zużytych materiałów"));
    auto* series = new QBarSeries;
    for (const Material& m : materialRows()) {
        auto* set = new QBarSet(m.label);
        set->setColor(m.colour);
        series->append(set);
    }
    series->setLabelsVisible(true);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis(chart);
    // One blank category: each set holds a single value, so the four bars stand side by side over
    // one unnamed slot.
    categories->append(QStringLiteral(" "));
    auto* values = new QValueAxis(chart);
    showNumbersAsWritten(chart, values);
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(values);
    chart->legend()->setAlignment(Qt::AlignBottom);
    ui->Wykres->setView3D(true);

    const QDate today = QDate::currentDate();
    ui->D1->setDate(today);
    ui->D2->setDate(today);
    // The combobox index starts at 0 for January; chosenPeriod adds the 1 back.
    ui->cmb_mies->setCurrentIndex(today.month() - 1);
    ui->PC1->setCurrentWidget(ui->Modelowanie);

    const QString working = state().Rok_roboczy;
    ui->cmb->addItems(materials::years(db::hosted(), state().NIP_ID, working));
    const int at = ui->cmb->findText(working);
    // When the working year is not among the listed years, the first listed year is chosen
    // instead.
    ui->cmb->setCurrentIndex(at >= 0 ? at : 0);

    connect(ui->r_rok, &QRadioButton::clicked, this, &TF_Stat_materialy::r_rokClick);
    connect(ui->r_mies, &QRadioButton::clicked, this, &TF_Stat_materialy::r_miesClick);
    connect(ui->r_daty, &QRadioButton::clicked, this, &TF_Stat_materialy::r_datyClick);
    connect(ui->Generuj, &QPushButton::clicked, this, &TF_Stat_materialy::GenerujClick);
    connect(ui->Drukuj_l, &QPushButton::clicked, this, &TF_Stat_materialy::Drukuj_lClick);
    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Stat_materialy::ZapiszClick);
    connect(ui->Drukuj, &QPushButton::clicked, this, &TF_Stat_materialy::DrukujClick);
    connect(ui->pow, &QPushButton::clicked, this, &TF_Stat_materialy::powClick);
    connect(ui->pom, &QPushButton::clicked, this, &TF_Stat_materialy::pomClick);
    connect(ui->Reset, &QPushButton::clicked, this, &TF_Stat_materialy::ResetClick);
    connect(ui->ch_3d, &QCheckBox::clicked, this, &TF_Stat_materialy::ch_3dClick);
    connect(ui->ch_et, &QCheckBox::clicked, this, &TF_Stat_materialy::ch_etClick);
    for (QPushButton* b : {ui->Zamknij_l, ui->Zamknij_w})
        connect(b, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Stat_materialy::~TF_Stat_materialy() = default;

// Year mode shows only the year combobox, month mode shows the year and month comboboxes, and
// range mode shows only the two date pickers.
void TF_Stat_materialy::showMode(bool year, bool month, bool range)
{
    ui->cmb->setVisible(year || month);
    ui->cmb_mies->setVisible(month);
    ui->D1->setVisible(range);
    ui->D2->setVisible(range);
}

void TF_Stat_materialy::r_rokClick()
{
    showMode(true, false, false);
}

void TF_Stat_materialy::r_miesClick()
{
    showMode(false, true, false);
}

void TF_Stat_materialy::r_datyClick()
{
    showMode(false, false, true);
}

materials::Period TF_Stat_materialy::chosenPeriod() const
{
    materials::Period p;
    // Range takes precedence over Month and Month over Year, so with no radio button checked the
    // period is a year. Every field is filled whatever the mode.
    p.mode = ui->r_daty->isChecked()   ? materials::Mode::Range
             : ui->r_mies->isChecked() ? materials::Mode::Month
                                       : materials::Mode::Year;
    p.year = ui->cmb->currentText();
    p.month = ui->cmb_mies->currentIndex() + 1;
    p.from = ui->D1->date();
    p.to = ui->D2->date();
    return p;
}

void TF_Stat_materialy::GenerujClick()
{
    BusyCursor busy;
    ui->Lista->clear();
    QChart* chart = ui->Wykres->chart();
    chart->setTitle(QString());
    QBarSeries* series = seriesOf(ui->Wykres);
    // Only the values are removed; the sets keep their labels and colours, so each run appends
    // exactly one value to each set.
    for (QBarSet* set : series->barSets())
        set->remove(0, set->count());

    const materials::Period period = chosenPeriod();
    const QString title = materials::title(period);
    chart->setTitle(title);
    const materials::Sums s = materials::sums(db::hosted(), state().NIP_ID, period);
    // Same order as materialRows: water, foam, sorbent, Sintan.
    const qint64 figures[] = {s.water, s.foam, s.sorbent, s.sintan};
    qint64 highest = 0;
    for (int i = 0; i < materialRows().size(); ++i) {
        auto* row = new QTreeWidgetItem(ui->Lista);
        row->setText(0, materialRows().at(i).row);
        const QString shown = format::number(double(figures[i]), QStringLiteral("# ##0"));
        row->setText(1, shown);
        row->setTextAlignment(1, Qt::AlignCenter);
        QBarSet* set = series->barSets().at(i);
        set->append(double(figures[i]));
        // highest starts at 0, so the largest figure is used for the value axis and negative
        // figures never set it below zero.
        highest = std::max(highest, figures[i]);
        // The legend shows each material with its last value.
        const QList<QLegendMarker*> markers = chart->legend()->markers(series);
        // The guard skips the label when the legend has fewer markers than sets.
        if (i < markers.size())
            markers.at(i)->setLabel(set->label() + QStringLiteral(": ") + shown);
    }
    for (QAbstractAxis* axis : chart->axes(Qt::Vertical)) {
        if (auto* v = qobject_cast<QValueAxis*>(axis))
            setWholeNumberRange(v, highest);
    }
    // Stored only at the end of a completed run, so Drukuj_lClick exports under the period the
    // list was generated for.
    m_generatedTitle = title;
    // The dialog leaves the setup page for the list page after generating; if the chart or list
    // page is already showing, it stays there.
    if (ui->PC1->currentWidget() == ui->Modelowanie)
        ui->PC1->setCurrentWidget(ui->Strona_lista);
}

void TF_Stat_materialy::Drukuj_lClick()
{
    if (ui->Lista->topLevelItemCount() == 0) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Brak danych..."),
                            QStringLiteral("Nie ma czego drukować - eksportować. Lista jest pusta"));
        return;
    }
    // The header names the period of the figures, whatever the controls choose now.
    TF_Export::showFor(this, ListTable::of(ui->Lista), m_generatedTitle);
}

void TF_Stat_materialy::ZapiszClick()
{
    ui->Wykres->saveAsChosen(this, QStringLiteral("Windows bitmap (*.bmp)"));
}

void TF_Stat_materialy::DrukujClick()
{
    ui->Wykres->printOrWarn(this);
}

void TF_Stat_materialy::powClick()
{
    // Each click scales the view by 10 percent; 1.1 followed by 0.9 gives 0.99 rather than 1, so
    // ResetClick is the way back to the start.
    ui->Wykres->zoomBy(1.1);
}

void TF_Stat_materialy::pomClick()
{
    ui->Wykres->zoomBy(0.9);
}

void TF_Stat_materialy::ResetClick()
{
    ui->Wykres->resetZoom();
}

void TF_Stat_materialy::ch_3dClick()
{
    ui->Wykres->setView3D(ui->ch_3d->isChecked());
}

void TF_Stat_materialy::ch_etClick()
{
    ui->Wykres->setMarksVisible(ui->ch_et->isChecked());
}

void openMaterialStatistics(QWidget* owner)
{
    // No connection test and no right: only the unit.
    if (!state().hasUnit()) {
        askForUnit(owner);
        return;
    }
    // The busy cursor covers only the construction, which reads the years from the database, and
    // it ends before the modal loop starts.
    std::unique_ptr<TF_Stat_materialy> window;
    {
        BusyCursor busy;
        window = std::make_unique<TF_Stat_materialy>(owner);
    }
    window->exec();
}
