/*
 * Counts one kind of record for each unit of the managing account, for one data year or for all
 * years, and lists the result with printing and export. On creation it fills the year list and
 * reads the account's units once. Each Generuj reads the counts for the chosen figure, account and
 * year from the hosted database and combines them with those units through
 * global_statistics::resultRows into two-column rows. The radio buttons pick the figure and decide
 * whether the year list is visible and where it sits. Export and print both hand the list's table
 * to TF_Export.
 */
#include "Frm_Global_Statystyki.h"

#include "BusyCursor.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "Frm_Export.h"
#include "ListTable.h"
#include "Page.h"
#include "WorkingState.h"
#include "ui_Frm_Global_Statystyki.h"

#include <QHeaderView>
#include <QMenu>
#include <QShortcut>

using global_statistics::Figure;

namespace {

// The managing account from the login: an identifier that is no whole number names no account.
int account()
{
    // For example " 42 " gives 42 and "abc" gives -1.
    bool ok = false;
    const int id = state().HEAD_ID.trimmed().toInt(&ok);
    return ok ? id : -1;
}

} // namespace

TF_Global_Statystyki::TF_Global_Statystyki(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TF_Global_Statystyki>())
{
    ui->setupUi(this);
    // Only a title, a system menu and a close button are requested.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(340, 475);
    Page::setColumnWidths(ui->Lista, {210, 100});
    // The count column's header is right-aligned like its cells.
    ui->Lista->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);

    // toggled fires for the button turned off as well; only the one turned on is handled.
    for (QRadioButton* r : {ui->r1, ui->r2, ui->r3, ui->r4, ui->r_skierowania})
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
            if (on)
                radioClick(r);
        });
    connect(ui->Generuj, &QPushButton::clicked, this, &TF_Global_Statystyki::GenerujClick);
    connect(ui->Eksportuj, &QToolButton::clicked, this, &TF_Global_Statystyki::EksportujClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->DrukujEksportuj1, &QAction::triggered, this, &TF_Global_Statystyki::DrukujEksportuj1Click);
    // The menu is parented to the dialog and holds the print and export action.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_popup->addAction(ui->DrukujEksportuj1);
    connect(ui->Lista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(ui->Lista->viewport()->mapToGlobal(at)); });
    FormCreate();
}

TF_Global_Statystyki::~TF_Global_Statystyki() = default;

void TF_Global_Statystyki::open(QWidget* owner)
{
    TF_Global_Statystyki window(owner);
    window.exec();
}

void TF_Global_Statystyki::FormCreate()
{
    QStringList years = state().dataYearNames();
    // The all-years entry is sorted together with the years, so its place depends on its text.
    years << QString::fromLatin1(global_statistics::AllYears);
    years.sort();
    ui->cmb_rok->addItems(years);
    const int current = ui->cmb_rok->findText(state().Rok_roboczy.trimmed());
    // If the working year is not in the list, the first entry is used.
    ui->cmb_rok->setCurrentIndex(current >= 0 ? current : 0);

    BusyCursor busy;
    try {
        // On a DbError m_units stays empty and the error is shown, but the window still opens.
        m_units = global_statistics::Store(db::hosted()).units(account());
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
    }
}

QRadioButton* TF_Global_Statystyki::chosen() const
{
    // The first checked button is returned; the result is null before any choice is made.
    for (QRadioButton* r : {ui->r1, ui->r2, ui->r3, ui->r4, ui->r_skierowania}) {
        if (r->isChecked())
            return r;
    }
    return nullptr;
}

Figure TF_Global_Statystyki::figure() const
{
    const QRadioButton* r = chosen();
    if (r == ui->r2)
        return Figure::Members;
    if (r == ui->r3)
        return Figure::Equipment;
    if (r == ui->r4)
        return Figure::Competitions;
    if (r == ui->r_skierowania)
        return Figure::Referrals;
    // r1 gives Actions, and so does no choice at all; GenerujClick rules that case out.
    return Figure::Actions;
}

void TF_Global_Statystyki::radioClick(QRadioButton* r)
{
    ui->Generuj->setEnabled(true);
    // The year list stands beside the choice it applies to; the referrals keep the year chosen last.
    const bool withYear = r == ui->r1 || r == ui->r4;
    ui->cmb_rok->setVisible(withYear);
    ui->et_rok->setVisible(withYear);
    if (withYear) {
        // The combo is placed 3 pixels above the chosen button's top, and its label ends 5 pixels
        // above that; e.g. button y 200 and label height 15 put the label at 180.
        ui->cmb_rok->move(ui->cmb_rok->x(), r->y() - 3);
        ui->et_rok->move(ui->et_rok->x(), r->y() - ui->et_rok->height() - 5);
    }
}

void TF_Global_Statystyki::GenerujClick()
{
    if (!chosen())
        return;
    const Figure f = figure();
    BusyCursor busy;
    // Updates stay off while rows are built and are turned back on along both paths.
    ui->Lista->setUpdatesEnabled(false);
    ui->Lista->clear();
    try {
        const QHash<QString, int> counts =
            global_statistics::Store(db::hosted()).counts(f, account(), ui->cmb_rok->currentText());
        QList<QTreeWidgetItem*> rows;
        for (const QStringList& row : global_statistics::resultRows(m_units, f, counts)) {
            auto* item = new QTreeWidgetItem(row);
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            rows.append(item);
        }
        // The rows are added in one call after all of them are built.
        ui->Lista->addTopLevelItems(rows);
    } catch (const DbError& e) {
        // On error the list is left empty before the message is shown.
        ui->Lista->clear();
        ui->Lista->setUpdatesEnabled(true);
        Dialogs::showDbError(e);
        return;
    }
    ui->Lista->setUpdatesEnabled(true);
}

void TF_Global_Statystyki::EksportujClick()
{
    const QRadioButton* r = chosen();
    QString header = QStringLiteral("Statystyki: ") + (r ? r->text() : QString());
    // Only actions and competitions get the year, e.g. "Statystyki: " plus r1's text plus " 2020".
    if (r == ui->r1 || r == ui->r4)
        header += QLatin1Char(' ') + ui->cmb_rok->currentText();
    TF_Export::exportList(this, ListTable::of(ui->Lista), header);
}

void TF_Global_Statystyki::DrukujEksportuj1Click()
{
    // The header is fixed, whatever figure was chosen.
    TF_Export::exportList(this, ListTable::of(ui->Lista), QStringLiteral("Statystyka Jednostek OSP"));
}
