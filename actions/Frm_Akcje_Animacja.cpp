/*
 * Shows a dialog that charts the actions of one data year per month as twelve bars, which grow one
 * after another, and lists a month's actions when its bar is pressed. The first show starts a
 * single-shot timer that runs LADUJClick. LADUJClick reads the month counts, and then nextMonth,
 * growStep and finishMonth run as a chain: a month whose bar must grow starts m_grow, and each
 * tick raises the bar until finishMonth labels it and moves m_month on. finishBuild then sets the
 * total and the title. A bar pressed by mouse, keyboard or accessibility action goes through
 * styczenClick, which fills the list page, and akcja_szczClick opens the selected action.
 */
#include "Frm_Akcje_Animacja.h"

#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "EntryChecks.h"
#include "Frm_Export.h"
#include "Frm_Nowa_Akcja.h"
#include "ListTable.h"
#include "Pace.h"
#include "Page.h"
#include "Shell.h"
#include "WorkingState.h"
#include "ui_Frm_Akcje_Animacja.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace {

const QColor RestColour(239, 239, 239);
const QColor HoverColour(230, 255, 204);
const QColor NoActionsColour(255, 117, 117);
const QColor ActionsColour(0, 174, 0);
// The fixed bottom edge of every bar: restBars and growStep move only the top, so the bars stand
// on one line.
constexpr int BarBottom = 322; // top 318 + the rest height 4
constexpr int CountLabelHeight = 16;
// Milliseconds between two growth steps of a bar, passed through pace::ms before m_timer1 and
// m_grow use it.
constexpr int StepPauseMs = 5;

// The bar's month, 1 to 12, kept in its "tag" property; monthOf finds the name label "et<tag>"
// with it, and styczenClick queries that month.
int tagOf(const QWidget* bar)
{
    return bar->property("tag").toInt();
}

// The property that marks a frame as a month bar, so that barInterface wraps only those frames.
const char* const MonthBar = "monthBar";

// A month's bar, heard as a button named by its month and count, whose press opens the month's list.
class AccessibleBar : public QAccessibleWidget
{
public:
    explicit AccessibleBar(QFrame* bar) : QAccessibleWidget(bar, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }

    // Presses the bar through the chart window's styczenClick, so an assistive tool gets the same
    // result as a click. Nothing happens when the bar's window is not this chart.
    void doAction(const QString& action) override
    {
        auto* chart = qobject_cast<TF_Akcje_Animacja*>(widget()->window());
        if (action == pressAction() && chart)
            chart->styczenClick(static_cast<QFrame*>(widget()));
    }

    // Space is announced because eventFilter also opens the month on Space, as well as on Return
    // and Enter.
    QStringList keyBindingsForAction(const QString& action) const override
    {
        return action == pressAction() ? QStringList{QStringLiteral("Space")} : QStringList{};
    }
};

// The accessibility factory: it returns nullptr for any other object, so Qt keeps its usual
// interface for it.
QAccessibleInterface* barInterface(const QString&, QObject* object)
{
    auto* bar = qobject_cast<QFrame*>(object);
    if (bar && bar->property(MonthBar).toBool())
        return new AccessibleBar(bar);
    return nullptr;
}

} // namespace

TF_Akcje_Animacja::TF_Akcje_Animacja(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TF_Akcje_Animacja>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(884, 402);
    ui->PageControl1->setCurrentIndex(0);

    ui->Panel_rok->setAutoFillBackground(true);
    QPalette white = ui->Panel_rok->palette();
    white.setColor(QPalette::Window, Qt::white);
    ui->Panel_rok->setPalette(white);
    ui->Panel_rok->setMouseTracking(true);
    ui->TabSheet1->setMouseTracking(true);
    ui->Panel_rok->installEventFilter(this);
    ui->TabSheet1->installEventFilter(this);
    // The static initialiser runs installFactory once per process, on the first window built;
    // later windows reuse the same factory.
    static const bool heard = (QAccessible::installFactory(barInterface), true);
    Q_UNUSED(heard);
    for (QFrame* bar : bars()) {
        bar->setAutoFillBackground(true);
        paintBar(bar, RestColour);
        bar->installEventFilter(this);
        // Tab reaches each bar, Enter or Space opens its month as a click does.
        bar->setProperty(MonthBar, true);
        bar->setFocusPolicy(Qt::TabFocus);
        bar->setAccessibleName(monthOf(bar));
    }

    ui->Pasek->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: rgb(255, 0, 255); }"));
    ui->Pasek->hide();

    // The data years of the unit, the working year chosen when it is one of them.
    ui->cmb_rok->addItems(state().dataYearNames());
    // When the working year is not among the data years, findText gives -1, no item is chosen and
    // m_year stays empty.
    ui->cmb_rok->setCurrentIndex(ui->cmb_rok->findText(state().Rok_roboczy));
    m_year = ui->cmb_rok->currentText();

    // The column widths are the window's; a smaller type lets a date fit its 70 pixels.
    for (QWidget* small :
         std::initializer_list<QWidget*>{ui->Lista, ui->et1, ui->et2, ui->et3, ui->et4, ui->et5, ui->et6,
                                         ui->et7, ui->et8, ui->et9, ui->et10, ui->et11, ui->et12}) {
        QFont f = small->font();
        f.setPointSize(8);
        small->setFont(f);
    }
    // Runs after the names are set to 8 pt, because placeMonthNames only shrinks the type from its
    // current size.
    placeMonthNames();
    QTreeWidget* list = ui->Lista;
    list->setColumnCount(10);
    list->setHeaderLabels(year_statistics::listColumns());
    // The action's id is there for the code only.
    Page::setColumnWidths(list, {0, 70, 120, 150, 150, 130, 70, 70, 60, 60});
    // Columns 6 to 9 are centred in the header here and in each row that styczenClick adds.
    for (int c = 6; c < 10; ++c)
        list->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    ListView::attach(list, &m_sort);
    list->installEventFilter(this);

    // A single shot, so that the first build runs once from the event loop after showEvent has
    // shown and centred the window.
    m_timer1.setSingleShot(true);
    m_timer1.setInterval(pace::ms(300));
    connect(&m_timer1, &QTimer::timeout, this, &TF_Akcje_Animacja::Timer1Timer);
    connect(&m_grow, &QTimer::timeout, this, &TF_Akcje_Animacja::growStep);

    connect(ui->LADUJ, &QPushButton::clicked, this, &TF_Akcje_Animacja::LADUJClick);
    // activated comes only from the user's choice, so the setCurrentIndex in this constructor does
    // not start a build.
    connect(ui->cmb_rok, &QComboBox::activated, this, &TF_Akcje_Animacja::cmb_rokChange);
    connect(ui->Zamknij, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Zamknij2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Cofnij, &QPushButton::clicked, this, &TF_Akcje_Animacja::CofnijClick);
    connect(ui->export_rap, &QPushButton::clicked, this, &TF_Akcje_Animacja::export_rapClick);
    connect(ui->akcja_szcz, &QAction::triggered, this, &TF_Akcje_Animacja::akcja_szczClick);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { akcja_szczClick(); });
    connect(list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A new menu for each request; WA_DeleteOnClose frees it once it closes.
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(ui->akcja_szcz);
        menu->popup(ui->Lista->viewport()->mapToGlobal(pos));
    });
}

TF_Akcje_Animacja::~TF_Akcje_Animacja() = default;

// January to December, so the index is the month minus 1: nextMonth's m_month, countLabel's month
// - 1 and the loops over twelve all rely on this order.
QList<QFrame*> TF_Akcje_Animacja::bars() const
{
    return {ui->styczen, ui->luty,     ui->marzec,   ui->kwiecien,    ui->maj,      ui->czerwiec,
            ui->lipiec,  ui->sierpien, ui->wrzesien, ui->pazdziernik, ui->listopad, ui->grudzien};
}

// The count label that Etykieta made for the month in the current build. Gives nullptr for a month
// outside 1 to 12 or one not yet labelled.
QLabel* TF_Akcje_Animacja::countLabel(int month) const
{
    const QFrame* bar = bars().value(month - 1);
    if (!bar)
        return nullptr;
    const QString name = QStringLiteral("et_") + bar->objectName();
    for (QLabel* label : m_countLabels) {
        if (label->objectName() == name)
            return label;
    }
    return nullptr;
}

QString TF_Akcje_Animacja::monthOf(const QFrame* bar) const
{
    const QLabel* name = findChild<QLabel*>(QStringLiteral("et") + QString::number(tagOf(bar)));
    // Without its name label the bar is named by its object name in capitals.
    return name ? name->text() : bar->objectName().toUpper();
}

QString TF_Akcje_Animacja::chartCaption() const
{
    return QStringLiteral("Statystyka wyjazdów w roku: [") + m_year + QStringLiteral("]");
}

void TF_Akcje_Animacja::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show centres the window and starts the build; a later show leaves the chart
    // as it is.
    if (m_shown)
        return;
    m_shown = true;
    if (const QScreen* screen = (parentWidget() ? parentWidget()->screen() : this->screen()))
        move(screen->availableGeometry().center() - rect().center());
    m_busy.emplace();
    setWindowTitle(QStringLiteral("Generowanie statystyki roku: [") + ui->cmb_rok->currentText() +
                   QStringLiteral("]. Proszę czekać..."));
    m_timer1.start();
}

void TF_Akcje_Animacja::Timer1Timer()
{
    LADUJClick();
}

void TF_Akcje_Animacja::cmb_rokChange()
{
    m_year = ui->cmb_rok->currentText();
    setWindowTitle(chartCaption());
    LADUJClick();
}

// Builds the chart for the chosen year again from the start. Both timers stop first, so neither a
// pending first build nor a bar still growing carries on into the new build.
void TF_Akcje_Animacja::LADUJClick()
{
    // A build under way gives way to the new one.
    m_grow.stop();
    m_timer1.stop();
    m_year = ui->cmb_rok->currentText();
    m_building = true;
    m_total = 0;
    ui->et_gl->setText(QStringLiteral("Wyjazdów - Akcji: [0]"));
    setWindowTitle(QStringLiteral("Generowanie statystyki roku: [") + m_year +
                   QStringLiteral("]. Proszę czekać..."));
    if (!m_busy)
        m_busy.emplace();
    ui->Pasek->setValue(0);
    ui->Pasek->show();
    restBars();
    // The count labels of the earlier build are deleted, so that countLabel never finds a stale
    // one.
    qDeleteAll(m_countLabels);
    m_countLabels.clear();

    try {
        m_counts = year_statistics::monthCounts(db::hosted(), state().NIP_ID, m_year);
    } catch (const DbError& e) {
        // The bars stay at rest; the window stays open for another try.
        m_busy.reset();
        ui->Pasek->hide();
        m_building = false;
        setWindowTitle(chartCaption());
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), e.text());
        emit chartBuilt();
        return;
    }
    // The pixels per action, taken from the busiest month so that its bar is the tallest.
    m_scale = year_statistics::scale(m_counts.busiest);
    // One progress step per month; nextMonth shows month index + 1.
    ui->Pasek->setMaximum(12);
    m_month = 0;
    nextMonth();
}

// Each month's name has the column of its bar to itself, as wide as the bars' pitch, in a type small
// enough for the longest name in bold (the month being drawn): no name runs into the next one.
void TF_Akcje_Animacja::placeMonthNames()
{
    const QList<QFrame*> all = bars();
    // The pitch is the distance between the left edges of the first two bars; every name column
    // takes one pitch, so the bars are expected to be evenly spaced.
    const int pitch = all.at(1)->x() - all.at(0)->x();
    QList<QLabel*> names;
    for (int m = 1; m <= 12; ++m)
        names << findChild<QLabel*>(QStringLiteral("et") + QString::number(m));
    QFont type = names.first()->font();
    const auto widest = [&names](QFont f) {
        f.setBold(true);
        int w = 0;
        for (const QLabel* name : names)
            w = qMax(w, QFontMetrics(f).horizontalAdvance(name->text()));
        return w;
    };
    // Shrinks in half points until the widest name in bold fits the pitch less 2 pixels, stopping
    // at 5 pt. Example: with a pitch of 70 and a widest bold name of 72 px at 8 pt, the size drops
    // to 7.5 pt and is checked again.
    while (widest(type) > pitch - 2 && type.pointSizeF() > 5)
        type.setPointSizeF(type.pointSizeF() - 0.5);
    QWidget* parent = names.first()->parentWidget();
    // Centres each column on its bar. Example: a first bar at x 20 and 50 wide, with a pitch of
    // 70, gives left = 20 - (70 - 50) / 2 = 10, so the column spans 10 to 80 around the bar's 20
    // to 70.
    const int left = all.at(0)->mapTo(parent, QPoint(0, 0)).x() - (pitch - all.at(0)->width()) / 2;
    for (int m = 0; m < 12; ++m) {
        QLabel* name = names.at(m);
        name->setFont(type);
        name->setGeometry(left + m * pitch, name->y(), pitch, name->height());
    }
}

void TF_Akcje_Animacja::restBars()
{
    for (QFrame* bar : bars()) {
        bar->setGeometry(bar->x(), BarBottom - year_statistics::RestHeight, bar->width(),
                         year_statistics::RestHeight);
        bar->setToolTip(QString());
        bar->setAccessibleName(monthOf(bar));
    }
}

// Goes on from m_month. A month whose computed height stays at the rest height or below, or has no
// actions, is labelled at once. The first month that must grow starts m_grow and returns, and
// finishMonth calls back here when that bar is done. If no month grows, the whole build ends in
// this one call.
void TF_Akcje_Animacja::nextMonth()
{
    const QList<QFrame*> all = bars();
    for (; m_month < 12; ++m_month) {
        ui->Pasek->setValue(m_month + 1);
        const int count = m_counts.counts[m_month];
        if (count > 0 && year_statistics::barHeight(m_scale, count) > year_statistics::RestHeight) {
            // The month's name turns bold while its bar grows.
            QLabel* name = findChild<QLabel*>(QStringLiteral("et") + QString::number(m_month + 1));
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
            m_grow.start(pace::ms(StepPauseMs));
            return;
        }
        Etykieta(all.at(m_month), count);
    }
    finishBuild();
}

void TF_Akcje_Animacja::growStep()
{
    QFrame* bar = bars().at(m_month);
    // Each tick raises the top by GrowStep and adds GrowStep to the height, so the bottom stays at
    // BarBottom. The bar stops at the first step whose height reaches scale × count.
    if (bar->height() < m_scale * m_counts.counts[m_month]) {
        bar->setGeometry(bar->x(), bar->y() - year_statistics::GrowStep, bar->width(),
                         bar->height() + year_statistics::GrowStep);
        return;
    }
    m_grow.stop();
    finishMonth();
}

void TF_Akcje_Animacja::finishMonth()
{
    // The label is placed only now, because Etykieta positions it above the bar's final top.
    Etykieta(bars().at(m_month), m_counts.counts[m_month]);
    QLabel* name = findChild<QLabel*>(QStringLiteral("et") + QString::number(m_month + 1));
    QFont normal = name->font();
    normal.setBold(false);
    name->setFont(normal);
    ++m_month;
    nextMonth();
}

void TF_Akcje_Animacja::finishBuild()
{
    setWindowTitle(chartCaption());
    ui->Pasek->setValue(0);
    ui->Pasek->hide();
    ui->et_gl->setText(QStringLiteral("Wyjazdów - Akcji: [") + QString::number(m_total) +
                       QStringLiteral("]"));
    m_building = false;
    m_busy.reset();
    emit chartBuilt();
}

// Puts the count label 16 pixels tall just above the bar: red for no actions, green otherwise. It
// adds the count to m_total, the total that finishBuild prints. The bar gets a tooltip only when
// its height is enough for opensList, which is the same test that styczenClick applies.
void TF_Akcje_Animacja::Etykieta(QFrame* bar, int count)
{
    auto* label = new QLabel(ui->Panel_rok);
    label->setObjectName(QStringLiteral("et_") + bar->objectName());
    m_total += count;
    const QColor back = count <= 0 ? NoActionsColour : ActionsColour;
    label->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; color: white; font-weight: bold; }").arg(back.name()));
    label->setAlignment(Qt::AlignCenter);
    label->setText(QStringLiteral("Akcji: ") + QString::number(count));
    label->setGeometry(bar->x() + 1, bar->y() - CountLabelHeight, bar->width() - 1, CountLabelHeight);
    label->show();
    m_countLabels << label;
    bar->setAccessibleName(monthOf(bar) + QStringLiteral(", akcji: ") + QString::number(count));
    bar->setToolTip(year_statistics::opensList(bar->height())
                        ? QStringLiteral("Szczegóły - ") + bar->objectName().toUpper()
                        : QString());
}

void TF_Akcje_Animacja::paintBar(QFrame* bar, const QColor& colour)
{
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, colour);
    bar->setPalette(p);
}

// Opens the month's list page. A bar too short for opensList does nothing, and a read error leaves
// the chart page showing.
void TF_Akcje_Animacja::styczenClick(QFrame* bar)
{
    if (!year_statistics::opensList(bar->height()))
        return;
    const int month = tagOf(bar);
    QList<QStringList> rows;
    {
        BusyCursor busy;
        try {
            rows = year_statistics::monthActions(db::hosted(), state().NIP_ID, m_year, month);
        } catch (const DbError& e) {
            Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), e.text());
            return;
        }
        // The list is filled inside the busy block, so the busy cursor lasts through the query and
        // the filling.
        ListView::Filler fill(ui->Lista);
        for (const QStringList& cells : rows) {
            QTreeWidgetItem* item = fill.add(cells);
            for (int c = 6; c < 10; ++c)
                item->setTextAlignment(c, Qt::AlignCenter);
        }
    }
    // Remembered so that CofnijClick can give focus back to this bar.
    m_opened = bar;
    ui->PageControl1->setCurrentIndex(1);
    ui->Lista->setFocus();
    ui->Panel1->setText(QStringLiteral("Lista: [") + QString::number(rows.size()) +
                        QStringLiteral("] wyjazdów - akcji w miesiącu: [") +
                        year_statistics::monthName(month) + QStringLiteral(" ") + m_year +
                        QStringLiteral("]"));
    // The bar had the hover colour from being pointed at or focused; it is put back to rest
    // because the chart page is now hidden.
    paintBar(bar, RestColour);
}

void TF_Akcje_Animacja::akcja_szczClick()
{
    const QTreeWidgetItem* item = ui->Lista->currentItem();
    // Only a current item that is also selected counts; an id in column 0 that is not a number is
    // ignored.
    if (!item || !item->isSelected())
        return;
    bool ok = false;
    const int id = item->text(0).toInt(&ok);
    if (ok)
        openAction(this, id, -1);
}

void TF_Akcje_Animacja::export_rapClick()
{
    TF_Export::exportList(this, ListTable::of(ui->Lista), ui->Panel1->text());
}

void TF_Akcje_Animacja::CofnijClick()
{
    // Back to the chart page.
    ui->PageControl1->setCurrentIndex(0);
    // Back on the bar of the month the list was of.
    if (m_opened)
        m_opened->setFocus(Qt::OtherFocusReason);
}

void TF_Akcje_Animacja::keyPressEvent(QKeyEvent* event)
{
    // On the list page Escape only goes back to the chart; on the chart page it closes the window.
    if (event->key() == Qt::Key_Escape) {
        if (ui->PageControl1->currentIndex() == 1)
            CofnijClick();
        else
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_Akcje_Animacja::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Lista && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter on the list opens the selected action and is not passed on to the list.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            akcja_szczClick();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    auto* bar = qobject_cast<QFrame*>(watched);
    if (bar && bars().contains(bar)) {
        // Pointing at a bar or focusing it paints it green-tinted; losing focus restores it. A bar
        // has no Leave handling, so the hover colour from pointing is cleared by the panel branch
        // below.
        if (event->type() == QEvent::Enter || event->type() == QEvent::FocusIn)
            paintBar(bar, HoverColour);
        else if (event->type() == QEvent::FocusOut)
            paintBar(bar, RestColour);
        else if (event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            styczenClick(bar);
        else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The keypad flag is masked, so the keypad's Enter opens the month, while any other
            // modifier lets the key through.
            if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
                (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                 key->key() == Qt::Key_Space)) {
                styczenClick(bar);
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }
    if ((watched == ui->Panel_rok || watched == ui->TabSheet1) && event->type() == QEvent::MouseMove) {
        // A move that a bar passed on to the panel is still over that bar.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QWidget* under = static_cast<QWidget*>(watched)->childAt(at);
        // When the pointer is over the panel or tab sheet but not over a bar, all bars go back to
        // rest, including one that has the focus.
        if (!bars().contains(qobject_cast<QFrame*>(const_cast<QWidget*>(under)))) {
            for (QFrame* each : bars())
                paintBar(each, RestColour);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Akcje_Animacja::showYearCount(const QString& count)
{
    // The label keeps this text only until the next build, because LADUJClick resets it.
    ui->et_gl->setText(QStringLiteral(" ") + count);
}

void openYearStatistics(QWidget* owner)
{
    // Opens nothing unless the connection flag is 1 and warnWithoutUnit lets it go on.
    if (state().Polaczono != 1)
        return;
    if (!warnWithoutUnit(owner))
        return;
    std::unique_ptr<TF_Akcje_Animacja> window;
    {
        BusyCursor busy;
        window = std::make_unique<TF_Akcje_Animacja>(owner);
        QString yearCount;
        // With no shell or no desktop page, the year count stays empty.
        if (Shell* shell = Shell::get()) {
            // The desktop's count of the year's actions.
            if (const DesktopPage* desktop = shell->page<DesktopPage>())
                yearCount = desktop->yearActionCount();
        }
        window->showYearCount(yearCount);
    }
    // Runs modally; the unique_ptr deletes the window once it closes.
    window->exec();
}
