/*
 * A picker dialog that the caller fills before showing it: a mode code, the row source, the ids to
 * leave out, the receiving tree list and, for participants, the action's times and vehicles. On
 * the first show it runs the row source's query, fills the type filter and the tick counter, and
 * from then on the user ticks rows with Space, a double click or the context menu. Wstaw appends
 * each ticked row that the receiving list lacks as a new item shaped by the mode, recounts the
 * group caption and closes the dialog unless ch1 is checked. With no mode or no rows set, nothing
 * loads and Wstaw inserts nothing.
 */
#include "Frm_Akcje_rozne.h"

#include "AccessibleToggle.h"
#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "ListView.h"
#include "Page.h"
#include "WorkingState.h"
#include "ui_Frm_Akcje_rozne.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTreeWidget>

using namespace picker;

namespace {

// Heights of the filter strip: the filter row alone, or with the vehicle row under it.
constexpr int FilterRowOnly = 24;
// FormActivate gives 24 only to Mode::Equipment; every other mode gets 52, Competitors too,
// although its vehicle combo is hidden.
constexpr int FilterAndVehicle = 52;

} // namespace

TF_Akcje_rozne::TF_Akcje_rozne(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Akcje_rozne>()), m_model(new PickerModel(this))
{
    ui->setupUi(this);
    // The model must be set before the currentChanged connection below, since the view's selection
    // model is made by setModel.
    ui->Lista->setModel(m_model);
    // Per-pixel scrolling makes the vertical scroll bar count pixels, which the 50-pixel offset in
    // jumpTo relies on.
    ui->Lista->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The filter takes Space and the typed letters before the tree's own keyboard search sees
    // them; see eventFilter.
    ui->Lista->installEventFilter(this);
    ui->Lista->header()->setSectionsClickable(true);
    m_counter = new QLabel(ui->SB1);
    m_counter->setObjectName(QStringLiteral("SB1_panel"));
    m_counter->setAlignment(Qt::AlignCenter);
    ui->SB1->addWidget(m_counter, 1);

    connect(ui->Wstaw, &QPushButton::clicked, this, &TF_Akcje_rozne::WstawClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &QDialog::reject);
    // activated comes only from the user's choice, so the setCurrentIndex(0) in FormActivate does
    // not run a filter pass of its own.
    connect(ui->cmb_typ, &QComboBox::activated, this, &TF_Akcje_rozne::cmb_typChange);
    // Every change of ticks, from any source, refreshes the counter in the status bar.
    connect(m_model, &PickerModel::ticksChanged, this, &TF_Akcje_rozne::Sprawdz_Zaznaczone);
    connect(ui->Lista, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { toggle(index.row()); });
    accessible::tellTicks(ui->Lista, Tick, Name);
    connect(ui->Lista->header(), &QHeaderView::sectionClicked, this, &TF_Akcje_rozne::ListaColumnClick);
    // The focus moves along the names, so that a screen reader says whose row it is, not the empty
    // cell of the tick; Space still ticks the row.
    connect(ui->Lista->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now) {
                // The column test stops the recursion: moving the current index to the Name column
                // fires currentChanged again, this time with column Name, and nothing more
                // happens.
                if (now.isValid() && now.column() != Name)
                    ui->Lista->selectionModel()->setCurrentIndex(now.siblingAtColumn(Name),
                                                                 QItemSelectionModel::NoUpdate);
            });
    connect(ui->Lista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ui->listMenu->popup(ui->Lista->viewport()->mapToGlobal(pos)); });
    connect(ui->Zaznaczwszystkich1, &QAction::triggered, this, [this] { m_model->tickAll(true); });
    connect(ui->Odznaczwszystkich1, &QAction::triggered, this, [this] { m_model->tickAll(false); });
    connect(ui->Odwrzaznaczenie1, &QAction::triggered, this, [this] { m_model->invertTicks(); });
}

TF_Akcje_rozne::~TF_Akcje_rozne() = default;

void TF_Akcje_rozne::setMode(const QString& code)
{
    // A code modeOf does not know leaves flaga empty, and then FormActivate loads nothing and
    // Wstaw inserts nothing.
    flaga = modeOf(code);
}

void TF_Akcje_rozne::setRows(std::unique_ptr<Rows> rows)
{
    // The model takes ownership of the row source; FormActivate reads it back through
    // m_model->rows().
    m_model->setRows(std::move(rows));
}

void TF_Akcje_rozne::setExcluded(const QList<int>& ids)
{
    m_excluded = ids;
}

void TF_Akcje_rozne::setTarget(QTreeWidget* list, QGroupBox* group)
{
    m_target = list;
    m_targetGroup = group;
}

void TF_Akcje_rozne::setActionTimes(const ActionTimes& times)
{
    m_times = times;
}

void TF_Akcje_rozne::setVehicles(const QStringList& vehicles)
{
    ui->cmb_sprzety->clear();
    ui->cmb_sprzety->addItems(vehicles);
    // The blank entry at the end lets a participant be inserted with an empty vehicle cell.
    ui->cmb_sprzety->addItem(QString());
}

void TF_Akcje_rozne::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // showEvent also comes after a hide and re-show; the flag keeps the query to the first show,
    // so ticks and the filter survive.
    if (!m_loaded) {
        m_loaded = true;
        FormActivate();
    }
}

void TF_Akcje_rozne::FormActivate()
{
    const std::optional<Mode> m = mode();
    Rows* rows = m_model->rows();
    // Both mode and rows are needed; without either the widgets keep their designer state and the
    // list stays empty.
    if (!m || !rows)
        return;
    const bool members = offersMembers(*m);
    ui->et_old->setVisible(members);
    ui->et_sp->setVisible(*m == Mode::ActionMembers);
    ui->cmb_sprzety->setVisible(*m == Mode::ActionMembers);
    ui->Panel2->setFixedHeight(*m == Mode::Equipment ? FilterRowOnly : FilterAndVehicle);
    ui->pan->setText(members ? QStringLiteral("Elementy akcji: Nowy uczestnik")
                             : QStringLiteral("Elementy akcji: Nowy sprzęt"));
    QString error;
    {
        // The braces end the busy cursor before any error box appears, so the user sees a normal
        // cursor over the message.
        BusyCursor busy;
        try {
            // The row source builds the query from the unit id in the working state and the
            // excluded ids; a DbError from preparing or loading is kept and reported after the
            // cursor is restored.
            Sql q = rows->statement(state().NIP_ID, m_excluded).prepare(db::hosted());
            m_model->load(q);
        } catch (const DbError& e) {
            error = describeDbError(e);
        }
        // Column widths, filter entries and the counter are set even after a failed read, over
        // whatever rows did load.
        Page::setColumnWidths(ui->Lista, rows->widths());
        ui->cmb_typ->clear();
        ui->cmb_typ->addItem(AllRows);
        ui->cmb_typ->addItems(m_model->filterTexts());
        ui->cmb_typ->setCurrentIndex(0);
        Sprawdz_Zaznaczone();
    }
    // The rows read before the failure stay on the list.
    if (!error.isEmpty())
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), error);
}

void TF_Akcje_rozne::cmb_typChange()
{
    BusyCursor busy;
    m_model->filter(ui->cmb_typ->currentText());
}

void TF_Akcje_rozne::Sprawdz_Zaznaczone()
{
    const std::optional<Mode> m = mode();
    // counterText needs a mode; with none the text is built as for Competitors.
    m_counter->setText(
        counterText(m.value_or(Mode::Competitors), m_model->rowCount(), m_model->tickedCount()));
}

int TF_Akcje_rozne::targetIdColumn() const
{
    // Column 0 is the row's caption; in an action's participants list the stored record's id
    // comes before the member's.
    return mode() == Mode::ActionMembers ? 2 : 1;
}

bool TF_Akcje_rozne::Nie_MA(qint64 id) const
{
    // With no receiving list every id counts as absent.
    if (!m_target)
        return true;
    const int column = targetIdColumn();
    for (int i = 0; i < m_target->topLevelItemCount(); ++i) {
        bool ok = false;
        // Cells that do not parse as a number after trimming never match, so they never block an
        // insert.
        const qint64 listed = m_target->topLevelItem(i)->text(column).trimmed().toLongLong(&ok);
        if (ok && listed == id)
            return false;
    }
    return true;
}

void TF_Akcje_rozne::WstawClick()
{
    const std::optional<Mode> m = mode();
    // Without a mode or a receiving list nothing is inserted, but the dialog still closes below
    // unless ch1 is checked.
    if (m && m_target) {
        BusyCursor busy;
        for (int row = 0; row < m_model->rowCount(); ++row) {
            // Only ticked rows are taken, and a row whose id already stands in the receiving list
            // is skipped rather than duplicated.
            if (!m_model->ticked(row) || !Nie_MA(m_model->id(row)))
                continue;
            const auto cell = [&](int column) { return m_model->text(row, column); };
            QTreeWidgetItem* item = nullptr;
            switch (*m) {
            case Mode::ActionMembers:
                // The members' birth date, function and father's name.
                item = new ListView::Item({QString(), QString(), cell(Id), cell(Name), cell(Third),
                                           cell(Fourth), cell(Fifth), m_times.departureDate,
                                           m_times.departureTime, m_times.arrivalDate, m_times.arrivalTime,
                                           m_times.hours, m_times.minutes, ui->cmb_sprzety->currentText()});
                // A new participant starts ticked in the receiving list.
                item->setCheckState(0, Qt::Checked);
                break;
            case Mode::Equipment:
                // The item's kind, model and registration number.
                item = new ListView::Item(
                    {QString(), cell(Id), cell(Name), cell(Third), cell(Fourth), cell(Fifth)});
                break;
            case Mode::Competitors:
                item = new ListView::Item({QString(), cell(Id), cell(Name), cell(Third)});
                break;
            }
            // Rows inserted by this press count for the duplicate test of the next rows too.
            m_target->addTopLevelItem(item);
        }
        // The count is of the whole receiving list, not only this insert: 3 rows before plus 2
        // inserted gives "[5]".
        const QString count = QString::number(m_target->topLevelItemCount());
        if (m_targetGroup && *m == Mode::ActionMembers)
            m_targetGroup->setTitle(QStringLiteral(" Uczestnicy akcji: [") + count + QLatin1Char(']'));
        else if (m_targetGroup && *m == Mode::Equipment)
            m_targetGroup->setTitle(QStringLiteral("  Sprzęt : [") + count + QLatin1Char(']'));
    }
    // With ch1 checked the picker stays open for further inserts.
    if (!ui->ch1->isChecked())
        accept();
}

void TF_Akcje_rozne::ListaColumnClick(int column)
{
    // One flag serves every column, so each header click reverses the last order: the first click
    // sorts ascending, and a click on another column after it sorts that column descending.
    m_ascending = !m_ascending;
    m_model->sort(column, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TF_Akcje_rozne::toggle(int row)
{
    // An invalid current index gives row -1, which is ignored here.
    if (row >= 0 && row < m_model->rowCount())
        m_model->setTicked(row, !m_model->ticked(row));
}

void TF_Akcje_rozne::jumpTo(QChar letter)
{
    // The first letter is compared case-insensitively, from the top of the model, so a repeated
    // letter always lands on the same first matching row.
    const QString wanted = QString(letter).toUpper();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->text(row, Name).left(1).toUpper() != wanted)
            continue;
        QTreeView* list = ui->Lista;
        const QModelIndex index = m_model->index(row, Name);
        list->setCurrentIndex(index);
        list->selectionModel()->select(index,
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list->setFocus();
        // The found row stands 50 pixels below the top of the list, where the list can scroll so far.
        list->scrollTo(index);
        QScrollBar* bar = list->verticalScrollBar();
        // scrollTo only makes the row visible; the scroll bar is then shifted so that the row's
        // top ends 50 pixels down, e.g. a row at 200 pixels moves the bar by 150. The scroll bar
        // clamps the value to its range near the ends.
        bar->setValue(bar->value() + list->visualRect(index).top() - 50);
        return;
    }
}

bool TF_Akcje_rozne::eventFilter(QObject* watched, QEvent* e)
{
    // Other objects and other events go on to the base filter unchanged.
    if (watched != ui->Lista || e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, e);
    const auto* k = static_cast<QKeyEvent*>(e);
    // Keys with Ctrl, Alt or Meta are left to the list and to shortcuts; Shift is not tested, so
    // capital letters also jump.
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (k->key() == Qt::Key_Space) {
        // Space ticks the current row instead of letting the view change the selection.
        toggle(ui->Lista->currentIndex().row());
        return true;
    }
    const QString text = k->text();
    // Arrows and other keys without exactly one character of text, and characters jumpsToName
    // rejects, go on to the list.
    if (text.size() != 1 || !jumpsToName(text.at(0)))
        return false;
    jumpTo(text.at(0));
    // Consuming the key keeps the tree's own keyboard search from moving the current row after the
    // jump.
    return true;
}
