/*
 * Lists the active unit's data years in a modal dialog, where the user can make one the working
 * year, delete one wholly, or open the clearing form on it. The list is refilled from the working
 * state's year list each time the dialog is shown, and the selection decides whether the switch
 * and delete buttons are enabled. A switch goes through switchWorkingYear and then updates the
 * main window's desktop tiles and referrals page. After the dialog is destroyed, open() reloads
 * whichever of the actions or competitions pages is current. A deletion runs through
 * TF_Clear_db::runDeletion, and the year leaves the state list and the widget only when it
 * succeeded.
 */
#include "Frm_Archiwa.h"

#include "ActionsPage.h"
#include "BusyCursor.h"
#include "CompetitionsPage.h"
#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "Format.h"
#include "Frm_Clear_db.h"
#include "ReferralsPage.h"
#include "Rights.h"
#include "Shell.h"
#include "UnitTile.h"
#include "WorkingState.h"
#include "YearData.h"
#include "ui_Frm_Archiwa.h"

#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>

namespace {

// A year without actions ("yyyy " with its trailing blank) is drawn red, the others black, bold.
class YearDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The background and the text are both painted here; the text is 16-pixel bold and drawn one
    // pixel in from the top left, which is why sizeHint fixes each row at 20 pixels.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // initStyleOption needs a writable copy to take the font, palette and state from the
        // index.
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = index.data().toString();
        painter->save();
        // Selection wins over the colour rule: a selected "2019 " is drawn in the highlighted-text
        // colour, not red.
        const bool selected = o.state & QStyle::State_Selected;
        painter->fillRect(o.rect, selected ? o.palette.highlight() : o.palette.base());
        QFont f = o.font;
        f.setBold(true);
        f.setPixelSize(16);
        painter->setFont(f);
        painter->setPen(selected                          ? o.palette.highlightedText().color()
                        : text.contains(QLatin1Char(' ')) ? QColor(Qt::red)
                                                          : QColor(Qt::black));
        painter->drawText(o.rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        // Restoring keeps the bold font and pen from reaching the next item painted with this
        // painter.
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 20};
    }
};

// True only when the page is the current widget of a QStackedWidget that is its direct parent; a
// null page or any other parent gives false.
bool shown(const Page* page)
{
    const auto* stack = page ? qobject_cast<const QStackedWidget*>(page->parentWidget()) : nullptr;
    return stack && stack->currentWidget() == page;
}

} // namespace

TF_Archiwa::TF_Archiwa(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TF_Archiwa>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The delegate is parented to the list, so it is freed with it.
    ui->lista->setItemDelegate(new YearDelegate(ui->lista));
    // The window opens on the years, never on a button that deletes; the tool bar follows them.
    QWidget::setTabOrder(ui->lista, ui->przelacz);
    QWidget::setTabOrder(ui->przelacz, ui->usn_wybr);
    QWidget::setTabOrder(ui->usn_wybr, ui->Usun);
    QWidget::setTabOrder(ui->Usun, ui->Zamknij);
    ui->lista->setFocus();
    // Double-clicking a year does the same as Przełącz.
    connect(ui->lista, &QListWidget::itemSelectionChanged, this, &TF_Archiwa::listaClick);
    connect(ui->lista, &QListWidget::itemDoubleClicked, this, &TF_Archiwa::przelaczClick);
    connect(ui->przelacz, &QToolButton::clicked, this, &TF_Archiwa::przelaczClick);
    connect(ui->Usun, &QToolButton::clicked, this, &TF_Archiwa::UsunClick);
    connect(ui->usn_wybr, &QToolButton::clicked, this, &TF_Archiwa::usn_wybrClick);
    // Zamknij leaves m_switched false, so open() reloads nothing.
    connect(ui->Zamknij, &QToolButton::clicked, this, &QDialog::reject);
}

TF_Archiwa::~TF_Archiwa() = default;

void TF_Archiwa::open(QWidget* owner)
{
    bool switchedYears = false;
    {
        // The dialog lives in its own block so that it is destroyed, with switched() already read,
        // before the main window is reloaded.
        TF_Archiwa w(owner);
        w.exec();
        switchedYears = w.switched();
    }
    if (switchedYears)
        reloadShownList();
}

void TF_Archiwa::showEvent(QShowEvent* e)
{
    // The list is filled before the base class shows the window, so it is already complete when it
    // first appears.
    FormActivate();
    QDialog::showEvent(e);
}

void TF_Archiwa::FormActivate()
{
    // Clearing drops the selection, so listaClick below disables switching and deleting until a
    // year is chosen again.
    ui->lista->clear();
    ui->lista->addItems(state().Lista_lat);
    listaClick();
}

void TF_Archiwa::listaClick()
{
    // Only the switch and delete buttons follow the selection; usn_wybr stays usable with nothing
    // chosen.
    const bool chosen = !ui->lista->selectedItems().isEmpty();
    ui->przelacz->setEnabled(chosen);
    ui->Usun->setEnabled(chosen);
}

void TF_Archiwa::przelaczClick()
{
    const QList<QListWidgetItem*> chosen = ui->lista->selectedItems();
    if (chosen.isEmpty())
        return;
    // Trimming strips the marker blank of a year without actions, so "2019 " is compared as
    // "2019".
    const QString year = chosen.first()->text().trimmed();
    // Choosing the year that is already the working year skips the switch but still sets
    // m_switched, so open() reloads the shown list anyway.
    if (year != state().Rok_roboczy) {
        BusyCursor busy;
        switchWorkingYear(year);
        followYear(year);
    }
    m_switched = true;
    accept();
}

void TF_Archiwa::followYear(const QString& year)
{
    Shell* shell = Shell::get();
    if (!shell)
        return;
    if (auto* desktop = shell->page<DesktopPage>()) {
        // The desktop's own handler runs first. After that, only the unit tiles that are direct
        // children of the tile box get their caption rebuilt, e.g. " Akcji - wyjazdów (2020): "
        // followed by Znajdz_Ilosci for "A" and the tile's nip.
        desktop->Odwiestatystyk1Click();
        for (UnitTile* tile :
             desktop->tileBox()->findChildren<UnitTile*>(QString(), Qt::FindDirectChildrenOnly))
            tile->actionsLabel()->setText(QStringLiteral(" Akcji - wyjazdów (") + year +
                                          QStringLiteral("): ") +
                                          Znajdz_Ilosci(QStringLiteral("A"), tile->nip()));
    }
    if (auto* referrals = shell->page<ReferralsPage>())
        referrals->showYear();
}

void TF_Archiwa::reloadShownList()
{
    Shell* shell = Shell::get();
    if (!shell)
        return;
    BusyCursor busy;
    // At most one page is reloaded, and the actions page is tested first; when neither page is
    // current, nothing happens.
    if (auto* actions = shell->page<ActionsPage>(); shown(actions))
        actions->Zaladuj_Akcje(shell->progressBar());
    else if (auto* competitions = shell->page<CompetitionsPage>(); shown(competitions))
        competitions->odswiez_zawodyClick();
}

void TF_Archiwa::UsunClick()
{
    // value(0) gives null on an empty selection, which ends the handler.
    QListWidgetItem* item = ui->lista->selectedItems().value(0);
    if (!item)
        return;
    // The rights check comes before the question, so a user without the right is never asked.
    if (!rights::admin("DB"))
        return;
    // The untrimmed text is used, so it matches the Lista_lat entry exactly for deleteYear and
    // removeAll.
    const QString entry = item->text();
    // Only an answer of 1 goes on, and the question opens on No.
    if (Dialogs::Okno_Komunikatu(QStringLiteral("Usunięcie..."),
                                 QStringLiteral("Czy napewno chcesz usunąć na stałe wszystkie dane z ") +
                                     entry + QStringLiteral(" roku"),
                                 4, Dialogs::OpensOn::No) != 1)
        return;
    // On failure runDeletion has already shown the error, and the year stays in both the list and
    // the state.
    if (!TF_Clear_db::runDeletion(this, ui->Progress, [&](const year_data::Progress& progress) {
            year_data::deleteYear(state().NIP_ID, entry, progress);
        }))
        return;
    state().Lista_lat.removeAll(entry);
    // Deleting the item also takes it out of the list widget.
    delete item;
    // The next delete needs a year chosen again, not the neighbour the list moved to.
    ui->lista->clearSelection();
    listaClick();
}

void TF_Archiwa::usn_wybrClick()
{
    if (!rights::admin("DB"))
        return;
    const QList<QListWidgetItem*> chosen = ui->lista->selectedItems();
    // The row of the first chosen year is passed, or 0 when none is chosen; the form itself checks
    // that the index is in range.
    TF_Clear_db::open(this, chosen.isEmpty() ? 0 : ui->lista->row(chosen.first()));
}
