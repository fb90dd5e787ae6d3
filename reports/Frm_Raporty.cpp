/*
 * Two-page report wizard. On the choice page the user picks one of six report kinds and a period
 * (the whole year or d1 to d2). For the member reports they pick all members or ticked ones, and
 * for the actions report all kinds of action or ticked ones. DalejClick checks the choice,
 * choice() packs it into reports::Choice, and Zaladuj_raport has reports::build fill m_report,
 * which showReport puts into Lista on the result page. From there DrukujClick prints m_report as
 * HTML with an optional unit header, and EksportClick hands Lista to the export form. Radio
 * toggles drive reportChosen and the r_*Click handlers, which enable, hide and colour the
 * dependent widgets.
 */
#include "Frm_Raporty.h"

#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Format.h"
#include "Frm_Export.h"
#include "ListTable.h"
#include "Page.h"
#include "ReportPrintouts.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_Frm_Raporty.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>

#include <stdexcept>

namespace {

// Marks the chosen option of the period pair and of the member pair; the pair for kinds of action
// uses blue instead.
const QColor Teal(0, 128, 128);
// Background of the period group and of the member list while they do not apply to the chosen
// report.
const QColor InactiveGrey(226, 226, 226);
const QString PeriodCaption = QStringLiteral(" Przedział raportowania ");
const QString PeriodInactiveCaption = QStringLiteral(" Przedział raportowania - NIEAKTYWNY");
// Applied to Lista only for the training-level report, giving every cell a right and a bottom
// border.
const QString GridLines = QStringLiteral(
    "QTreeWidget#Lista::item { border-right: 1px solid #c0c0c0; border-bottom: 1px solid #c0c0c0; }");

void textColour(QWidget* w, const QColor& c)
{
    // Both roles are set so the colour shows on group titles as well as on button captions.
    colours::setColour(w, QPalette::WindowText, c);
    colours::setColour(w, QPalette::ButtonText, c);
}

void background(QWidget* w, const QColor& c)
{
    // Without auto-fill the Window colour is not painted; Base covers list views and editors.
    w->setAutoFillBackground(true);
    colours::setColour(w, QPalette::Window, c);
    colours::setColour(w, QPalette::Base, c);
}

// The general display of an unexpected database error.
} // namespace

TF_Raporty::TF_Raporty(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TF_Raporty>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);

    // Creation: the working year in the period caption, today in both pickers, the data years in
    // the year list (each once, without blanks) with the working year chosen, or the first.
    const QString workingYear = state().Rok_roboczy.trimmed();
    ui->r_wsz->setText(QStringLiteral("Cały rok: ") + workingYear);
    ui->d1->setDate(QDate::currentDate());
    ui->d2->setDate(QDate::currentDate());
    const QStringList years = state().dataYearNames();
    // The years are added before cmbChange is connected below, so filling the list and choosing
    // the working year do not switch the working year.
    ui->cmb->addItems(years);
    const int current = ui->cmb->findText(workingYear);
    // Falls back to the first year when the working year is not in the list, and to no selection
    // (-1) when the list is empty.
    ui->cmb->setCurrentIndex(current >= 0 ? current : (years.isEmpty() ? -1 : 0));
    ui->PC1->setCurrentIndex(ChoicePage);
    ui->Lista->header()->setStretchLastSection(false);
    // Widths of the id and name columns that Odwielist1Click fills.
    Page::setColumnWidths(ui->Lista_prac, {19, 360});
    textColour(ui->GroupBox2, colours::Navy);

    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Raporty::pomocClick);
    connect(ui->cmb, &QComboBox::currentIndexChanged, this, &TF_Raporty::cmbChange);
    QRadioButton* const reportButtons[] = {ui->r1, ui->r2, ui->r3, ui->r4, ui->r5, ui->r6};
    // Button k reports kind k + 1, so r1 to r6 map to 1 to 6, the same numbering chosenKind uses;
    // the signal of the button being switched off is ignored.
    for (int k = 0; k < 6; ++k)
        connect(reportButtons[k], &QRadioButton::toggled, this, [this, k](bool on) {
            if (on)
                reportChosen(k + 1);
        });
    // Connects a radio button to a handler that runs only when the button becomes checked, not
    // when its partner is the one being checked.
    const auto onChecked = [this](QRadioButton* b, void (TF_Raporty::*handler)()) {
        connect(b, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                (this->*handler)();
        });
    };
    onChecked(ui->r_wsz, &TF_Raporty::r_wszClick);
    onChecked(ui->r_daty, &TF_Raporty::r_datyClick);
    onChecked(ui->r_wsz_prac, &TF_Raporty::r_wsz_pracClick);
    onChecked(ui->r_wybr_prac, &TF_Raporty::r_wybr_pracClick);
    onChecked(ui->r_ak_wsz, &TF_Raporty::r_ak_wszClick);
    onChecked(ui->r_ak_wybr, &TF_Raporty::r_ak_wybrClick);
    connect(ui->d1, &QDateEdit::dateChanged, this, &TF_Raporty::dateChanged);
    connect(ui->d2, &QDateEdit::dateChanged, this, &TF_Raporty::dateChanged);
    // The pickers are filtered so that Enter in a date runs the report (see eventFilter).
    ui->d1->installEventFilter(this);
    ui->d2->installEventFilter(this);
    layOutPeriodFrom();
    // Label1 works as ch1's caption: a click toggles the box only while it is enabled, which
    // FormActivate allows only when unit data is present.
    new ClickFilter(ui->Label1, [this] {
        if (ui->ch1->isEnabled())
            ui->ch1->toggle();
    });
    connect(ui->refresh_akcje, &QToolButton::clicked, this, &TF_Raporty::Laduj_Akcje);
    connect(ui->Dalej, &QPushButton::clicked, this, &TF_Raporty::DalejClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Cofnij, &QPushButton::clicked, this, &TF_Raporty::CofnijClick);
    connect(ui->Drukuj, &QToolButton::clicked, this, &TF_Raporty::DrukujClick);
    connect(ui->Drukuj1, &QAction::triggered, this, &TF_Raporty::DrukujClick);
    connect(ui->Eksport, &QToolButton::clicked, this, &TF_Raporty::EksportClick);
    connect(ui->EksportujDrukuj1, &QAction::triggered, this, &TF_Raporty::EksportClick);

    // The member list: a double click toggles a tick; a ticked member is drawn in bold.
    connect(ui->Lista_prac, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* item) {
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    connect(ui->Lista_prac, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem* item, int column) {
        if (column != 0)
            return;
        // The font is read from column 1 and applied to both columns, so id and name are bold or
        // regular together.
        QFont font = item->font(1);
        font.setBold(item->checkState(0) == Qt::Checked);
        item->setFont(0, font);
        item->setFont(1, font);
    });
    // setAllTicks: 1 ticks every member, 0 clears every tick, -1 inverts each tick.
    connect(ui->Zaznaczwszystkich1, &QAction::triggered, this, [this] { setAllTicks(1); });
    connect(ui->Odznaczwszystkich1, &QAction::triggered, this, [this] { setAllTicks(0); });
    connect(ui->Odwrzaznaczenie1, &QAction::triggered, this, [this] { setAllTicks(-1); });
    connect(ui->Odwielist1, &QAction::triggered, this, &TF_Raporty::Odwielist1Click);
    connect(ui->Odwielist2, &QAction::triggered, this, &TF_Raporty::Laduj_Akcje);

    m_menuPrac = new QMenu(this);
    m_menuPrac->setObjectName(QStringLiteral("menu_prac"));
    m_menuPrac->addActions({ui->Zaznaczwszystkich1, ui->Odznaczwszystkich1, ui->Odwrzaznaczenie1});
    m_menuPrac->addSeparator();
    m_menuPrac->addAction(ui->Odwielist1);
    m_menuAk = new QMenu(this);
    m_menuAk->setObjectName(QStringLiteral("menu_ak"));
    m_menuAk->addAction(ui->Odwielist2);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("Menu"));
    m_menu->addActions({ui->EksportujDrukuj1, ui->Drukuj1});
    // customContextMenuRequested gives a position in viewport coordinates, so the position is
    // mapped from the viewport to place the menu under the cursor.
    const auto popUp = [this](QTreeWidget* list, QMenu* menu) {
        connect(list, &QWidget::customContextMenuRequested, this,
                [list, menu](const QPoint& at) { menu->popup(list->viewport()->mapToGlobal(at)); });
    };
    popUp(ui->Lista_prac, m_menuPrac);
    popUp(ui->Lista, m_menu);
    connect(ui->Lista_akcje, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menuAk->popup(ui->Lista_akcje->viewport()->mapToGlobal(at)); });

    // Keys: Esc goes back from the result and closes the choice; F1 is the help.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] {
        // Esc goes back from the result page; on the choice page it closes the wizard.
        if (ui->PC1->currentIndex() == ResultPage)
            CofnijClick();
        else
            reject();
    });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &TF_Raporty::pomocClick);
}

TF_Raporty::~TF_Raporty() = default;

void TF_Raporty::open(QWidget* owner)
{
    std::unique_ptr<TF_Raporty> wizard;
    {
        BusyCursor busy;
        // Building the wizard happens under the busy cursor, but exec runs after that scope ends,
        // so the cursor is normal while the dialog is open.
        wizard = std::make_unique<TF_Raporty>(owner);
    }
    wizard->exec();
}

void TF_Raporty::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // FormActivate runs on every show, so the unit data is read again each time.
    FormActivate();
}

void TF_Raporty::FormActivate()
{
    // Without unit data the header box is cleared and disabled, so unitHeader asks for no header.
    const bool unitData = state().Dane_jednostki == 1;
    if (unitData) {
        Jedn_nazwa = state().nazwa;
        jedn_Adres = state().adres;
        jedn_Miasto = state().miasto;
    } else {
        ui->ch1->setChecked(false);
    }
    ui->ch1->setEnabled(unitData);
    ui->Label1->setEnabled(unitData);
}

report_printouts::UnitHeader TF_Raporty::unitHeader() const
{
    // A header is printed only when ch1 is both enabled and checked; the name, address and town
    // are those read by the last FormActivate that found unit data.
    return {ui->ch1->isEnabled() && ui->ch1->isChecked(), Jedn_nazwa, jedn_Adres, jedn_Miasto};
}

void TF_Raporty::layOutPeriodFrom()
{
    // d1 leaves the grid and is placed by placePeriodFrom over r_daty's caption after "od:"; d2
    // stays in the grid.
    ui->uklad_przedzial->removeWidget(ui->d1);
    // The second date follows "do:" at its natural width.
    ui->uklad_przedzial->removeWidget(ui->d2);
    ui->uklad_przedzial->addWidget(ui->d2, 1, 1);
    ui->d2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui->uklad_przedzial->setColumnStretch(2, 1);
    const QString caption = ui->r_daty->text();
    // The characters between "od:" and "do:" are widened through word spacing until they span d1's
    // width plus 12 px. For example, with d1 at 100 px, blanks 40 px wide and 8 characters: (112 −
    // 40) / 8 = 9 px is added to each space.
    const qsizetype from = caption.indexOf(QStringLiteral("od:")) + 3;
    const qsizetype to = caption.indexOf(QStringLiteral("do:"));
    const qsizetype blanks = to - from;
    const int needed = ui->d1->sizeHint().width() + 12;
    QFont font = ui->r_daty->font();
    const int current = QFontMetrics(font).horizontalAdvance(caption.mid(from, blanks));
    // A caption that is already wide enough keeps its font.
    if (blanks > 0 && needed > current) {
        font.setWordSpacing(qreal(needed - current) / qreal(blanks));
        ui->r_daty->setFont(font);
    }
    // r_daty is filtered so that d1 is placed again whenever the radio button moves or resizes.
    ui->r_daty->installEventFilter(this);
    placePeriodFrom();
}

void TF_Raporty::placePeriodFrom()
{
    QStyleOptionButton option;
    option.initFrom(ui->r_daty);
    const QRect contents =
        ui->r_daty->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, ui->r_daty);
    const QString caption = ui->r_daty->text();
    const QFontMetrics metrics(ui->r_daty->font());
    // The offset is the start of the text area plus the width of the caption through "od:" and the
    // one character after it, so d1 begins right after "od: ".
    const int start = contents.x() + metrics.horizontalAdvance(caption.left(caption.indexOf(u"od:") + 4));
    const int height = ui->d1->sizeHint().height();
    const QRect radio = ui->r_daty->geometry();
    // d1 keeps its natural size and is centred vertically on the radio button; raise keeps it
    // drawn above the button.
    ui->d1->setGeometry(radio.x() + start, radio.y() + (radio.height() - height) / 2,
                        ui->d1->sizeHint().width(), height);
    ui->d1->raise();
}

bool TF_Raporty::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->r_daty && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
        placePeriodFrom();
    if ((watched == ui->d1 || watched == ui->d2) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Enter runs the report only while Dalej is enabled, and the key is then consumed so the
        // date editor does not also handle it.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ui->Dalej->isEnabled()) {
            DalejClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// --- the choice --------------------------------------------------------------------------------

int TF_Raporty::chosenKind() const
{
    const QRadioButton* const buttons[] = {ui->r1, ui->r2, ui->r3, ui->r4, ui->r5, ui->r6};
    for (int k = 0; k < 6; ++k) {
        if (buttons[k]->isChecked())
            return k + 1;
    }
    // 0 means no report kind has been picked yet.
    return 0;
}

reports::Choice TF_Raporty::choice() const
{
    reports::Choice c;
    c.kind = chosenKind();
    c.unit = state().NIP_ID;
    c.wholeYear = ui->r_wsz->isChecked();
    // The member reports take the year list's year, the actions report the working year; the title
    // names the same year as the statement.
    const QString workingYear = state().Rok_roboczy.trimmed();
    const QString listYear = ui->cmb->currentText().trimmed();
    // A blank year in the list also falls back to the working year.
    c.year = c.kind == reports::Actions || listYear.isEmpty() ? workingYear : listYear;
    c.from = ui->d1->date();
    c.to = ui->d2->date();
    // Ticked members count only for the kinds from Decorations to PersonalEquipment; for other
    // kinds memberIds stays empty even if r_wybr_prac is checked.
    c.selectedMembers = c.kind >= reports::Decorations && c.kind <= reports::PersonalEquipment &&
                        ui->r_wybr_prac->isChecked();
    if (c.selectedMembers) {
        for (int i = 0; i < ui->Lista_prac->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = ui->Lista_prac->topLevelItem(i);
            if (item->checkState(0) == Qt::Checked)
                c.memberIds << item->text(0).toInt();
        }
    }
    c.selectedKinds = c.kind == reports::Actions && ui->r_ak_wybr->isChecked();
    if (c.selectedKinds) {
        for (int i = 0; i < ui->Lista_akcje->count(); ++i) {
            if (ui->Lista_akcje->item(i)->checkState() == Qt::Checked)
                c.kinds << ui->Lista_akcje->item(i)->text();
        }
    }
    return c;
}

void TF_Raporty::reportChosen(int kind)
{
    const bool level = kind == reports::TrainingLevel;
    const bool actions = kind == reports::Actions;
    ui->Panel_ak->setVisible(actions);
    // The actions report always uses all members. For the other kinds, with all members chosen,
    // the list panel is hidden, because it may still show kinds of action from before.
    if (actions) {
        ui->r_wsz_prac->setChecked(true);
    } else if (ui->r_wsz_prac->isChecked()) {
        ui->Panel_lista->hide();
        ui->Lista_akcje->hide();
    }
    // The member choice is disabled for the training-level and actions reports; the period is
    // disabled only for training level.
    ui->r_wsz_prac->setEnabled(!level && !actions);
    ui->r_wybr_prac->setEnabled(!level && !actions);
    ui->Lista->setProperty("gridLines", level);
    ui->Lista->setStyleSheet(level ? GridLines : QString());
    ui->Drukuj->setVisible(!level);
    ui->Drukuj1->setEnabled(!level);

    ui->GroupBox2->setTitle(level ? PeriodInactiveCaption : PeriodCaption);
    textColour(ui->GroupBox2, level ? colours::Red : colours::Navy);
    background(ui->GroupBox2, level ? InactiveGrey : colours::White);
    const bool membersOpen = !level && !actions;
    background(ui->Panel5, membersOpen ? colours::White : InactiveGrey);
    background(ui->Lista_prac, membersOpen ? colours::White : InactiveGrey);
    ui->Lista_prac->setEnabled(membersOpen);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->r_wsz, ui->r_daty, ui->d1, ui->d2})
        w->setEnabled(!level);

    QRadioButton* const buttons[] = {ui->r1, ui->r2, ui->r3, ui->r4, ui->r5, ui->r6};
    for (int k = 0; k < 6; ++k)
        textColour(buttons[k], k + 1 == kind ? colours::Blue : colours::Black);
    // Dalej stays enabled from the first pick of a kind on.
    ui->Dalej->setEnabled(true);

    // Coming back to the actions report with its selected-kinds option already on shows that list
    // and loads it again, since no toggle of r_ak_wybr fires here.
    if (actions && ui->r_ak_wybr->isChecked()) {
        ui->Lista_prac->hide();
        ui->Lista_akcje->show();
        ui->Panel_lista->show();
        Laduj_Akcje();
    }
}

void TF_Raporty::reloadKindsIfChosen()
{
    // The kinds depend on the period, so a change of period reloads them only while they are
    // shown.
    if (ui->r6->isChecked() && ui->r_ak_wybr->isChecked())
        Laduj_Akcje();
}

void TF_Raporty::r_wszClick()
{
    ui->d1->setEnabled(false);
    ui->d2->setEnabled(false);
    textColour(ui->r_wsz, Teal);
    textColour(ui->r_daty, colours::Black);
    reloadKindsIfChosen();
}

void TF_Raporty::r_datyClick()
{
    ui->d1->setEnabled(true);
    ui->d2->setEnabled(true);
    textColour(ui->r_daty, Teal);
    textColour(ui->r_wsz, colours::Black);
    reloadKindsIfChosen();
}

void TF_Raporty::r_wsz_pracClick()
{
    ui->Panel_lista->hide();
    textColour(ui->r_wsz_prac, Teal);
    textColour(ui->r_wybr_prac, colours::Black);
}

void TF_Raporty::r_wybr_pracClick()
{
    ui->Lista_akcje->hide();
    // The member list is loaded the first time it is needed; after that it is reloaded only from
    // its menu.
    if (ui->Lista_prac->topLevelItemCount() == 0)
        Odwielist1Click();
    ui->Lista_prac->show();
    ui->Panel_lista->show();
    textColour(ui->r_wybr_prac, Teal);
    textColour(ui->r_wsz_prac, colours::Black);
}

void TF_Raporty::r_ak_wszClick()
{
    ui->Panel_lista->hide();
    ui->refresh_akcje->hide();
    textColour(ui->r_ak_wsz, colours::Blue);
    textColour(ui->r_ak_wybr, colours::Black);
}

void TF_Raporty::r_ak_wybrClick()
{
    Laduj_Akcje();
    ui->refresh_akcje->show();
    ui->Lista_prac->hide();
    ui->Lista_akcje->show();
    ui->Panel_lista->show();
    textColour(ui->r_ak_wybr, colours::Blue);
    textColour(ui->r_ak_wsz, colours::Black);
}

void TF_Raporty::dateChanged()
{
    // Other dates may hold other kinds of action: the ticked kinds no longer apply.
    if (ui->r_ak_wsz->isChecked())
        r_ak_wszClick();
    else
        ui->r_ak_wsz->setChecked(true);
}

void TF_Raporty::Odwielist1Click()
{
    BusyCursor busy;
    // The list is cleared first, so a failed query leaves it empty and earlier ticks are lost.
    ui->Lista_prac->clear();
    try {
        QList<QTreeWidgetItem*> rows;
        for (const reports::MemberName& m : reports::members(state().NIP_ID)) {
            auto* item = new QTreeWidgetItem(QStringList{QString::number(m.id), m.name});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            rows << item;
        }
        ui->Lista_prac->addTopLevelItems(rows);
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
    }
}

void TF_Raporty::setAllTicks(int how)
{
    for (int i = 0; i < ui->Lista_prac->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui->Lista_prac->topLevelItem(i);
        // With how < 0 each tick is inverted; otherwise every item is ticked when how > 0 and
        // cleared when how is 0.
        const bool ticked = how < 0 ? item->checkState(0) != Qt::Checked : how > 0;
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TF_Raporty::Laduj_Akcje()
{
    BusyCursor busy;
    ui->Lista_akcje->clear();
    try {
        // The kinds of the same year as the actions report.
        const QStringList kinds =
            reports::actionKinds(state().NIP_ID, ui->r_wsz->isChecked(), state().Rok_roboczy.trimmed(),
                                 ui->d1->date(), ui->d2->date());
        for (const QString& kind : kinds) {
            // Kinds for which Object_Exists finds a match in Lista_akcje are skipped.
            if (Object_Exists(ui->Lista_akcje, kind))
                continue;
            auto* item = new QListWidgetItem(kind, ui->Lista_akcje);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
    }
}

bool TF_Raporty::anyTicked() const
{
    for (int i = 0; i < ui->Lista_prac->topLevelItemCount(); ++i) {
        if (ui->Lista_prac->topLevelItem(i)->checkState(0) == Qt::Checked)
            return true;
    }
    return false;
}

void TF_Raporty::cmbChange(int index)
{
    const QString year = ui->cmb->itemText(index);
    // A cleared list (-1) or the year that is already the working year does nothing.
    if (index < 0 || year == state().Rok_roboczy)
        return;
    switchWorkingYear(year);
    ui->r_wsz->setText(QStringLiteral("Cały rok: ") + year);
    if (ui->r_ak_wybr->isChecked())
        Laduj_Akcje();
    // Returns to the choice page, because a shown result belongs to the previous year.
    CofnijClick();
}

// --- the result ----------------------------------------------------------------------------------

void TF_Raporty::DalejClick()
{
    const int kind = chosenKind();
    if (kind == 0)
        return;
    if (kind == reports::Actions && ui->r_ak_wybr->isChecked()) {
        // With "only selected kinds" chosen, an empty list and a list with no tick are each
        // refused with their own message.
        if (ui->Lista_akcje->count() == 0) {
            Dialogs::messageBox(
                this, QMessageBox::Information, QStringLiteral("Brak interwencji..."),
                QStringLiteral("Wybrano opcję: Tylko wybrane interwencje, natomiast na liście nie "
                               "ma żadnej w wybraanym okresie"));
            return;
        }
        bool ticked = false;
        for (int i = 0; i < ui->Lista_akcje->count() && !ticked; ++i)
            ticked = ui->Lista_akcje->item(i)->checkState() == Qt::Checked;
        if (!ticked) {
            Dialogs::messageBox(
                this, QMessageBox::Information, QStringLiteral("Brak wyboru..."),
                QStringLiteral("Wybrano opcję: Tylko wybrane interwencje - akcje, natomiast nie "
                               "zaznaczono żadnej interwencji"));
            return;
        }
    }
    // For the member reports with "selected members" chosen, at least one member must be ticked.
    if (ui->r_wybr_prac->isChecked() && kind != reports::TrainingLevel && kind != reports::Actions &&
        !anyTicked()) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Wybierz..."),
                            QStringLiteral("Nie zaznaczono żadnego członka do raportowania"));
        return;
    }
    Zaladuj_raport(choice());
}

void TF_Raporty::Zaladuj_raport(const reports::Choice& c)
{
    BusyCursor busy;
    bool complete = true;
    try {
        reports::build(c, m_report, [this](int done, int all) {
            // The maximum is never below the value, so done = 5 with all = 3 gives a maximum of 5
            // and a full bar.
            ui->Pasek->setMaximum(qMax(all, done));
            ui->Pasek->setValue(done);
        });
    } catch (const DbError& e) {
        complete = false;
        // After a database error, whatever m_report holds is shown, but the page, the title and
        // the result panel stay as they were.
        showReport();
        ui->Pasek->setValue(0);
        Dialogs::showDbError(e);
    }
    ui->Pasek->setValue(0);
    if (!complete)
        return;
    showReport();
    // naglowek becomes the title passed on by EksportClick.
    naglowek = m_report.title;
    ui->Panel_wynik->show();
    ui->PC1->setCurrentIndex(ResultPage);
}

// Lays out the columns of the report and fills the list with its rows.
void TF_Raporty::showReport()
{
    QTreeWidget* list = ui->Lista;
    // Repainting is paused while the whole list is rebuilt.
    list->setUpdatesEnabled(false);
    list->clear();
    list->setColumnCount(int(m_report.columns.size()));
    QStringList captions;
    for (const reports::Column& col : m_report.columns)
        captions << col.caption;
    list->setHeaderLabels(captions);
    for (int c = 0; c < m_report.columns.size(); ++c) {
        const reports::Column& col = m_report.columns.at(c);
        list->headerItem()->setTextAlignment(c, col.alignment | Qt::AlignVCenter);
        list->setColumnWidth(c, col.width);
    }
    QList<QTreeWidgetItem*> rows;
    rows.reserve(m_report.rows.size());
    for (const QStringList& cells : m_report.rows) {
        auto* item = new QTreeWidgetItem(cells);
        for (int c = 0; c < m_report.columns.size(); ++c)
            item->setTextAlignment(c, m_report.columns.at(c).alignment | Qt::AlignVCenter);
        // Rows whose first cell is filled are bold in every column; rows with a blank first cell
        // stay regular.
        if (!cells.value(0).isEmpty()) {
            QFont bold = item->font(0);
            bold.setBold(true);
            for (int c = 0; c < m_report.columns.size(); ++c)
                item->setFont(c, bold);
        }
        rows << item;
    }
    list->addTopLevelItems(rows);
    list->setUpdatesEnabled(true);
}

void TF_Raporty::CofnijClick()
{
    ui->Panel_wynik->hide();
    ui->PC1->setCurrentIndex(ChoicePage);
}

void TF_Raporty::DrukujClick()
{
    if (ui->Lista->topLevelItemCount() == 0) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Brak danych..."),
                            QStringLiteral("Nie ma czego drukować. Lista jest pusta"));
        return;
    }
    // Kinds that report_printouts does not print return silently; for training level the print
    // button is also hidden.
    if (!report_printouts::printable(m_report.kind))
        return;
    BusyCursor busy;
    const report_printouts::UnitHeader header = unitHeader();
    ui->Pasek2->setMaximum(m_report.size());
    try {
        const Documents::HtmlDocument doc =
            report_printouts::document(m_report.kind, m_report, header, state().NIP_ID,
                                       [this](int done) { ui->Pasek2->setValue(done); });
        // Memo1 receives the HTML body lines that are sent to the printer.
        ui->Memo1->setPlainText(doc.body.join(QLatin1Char('\n')));
        Documents::Drukuj_HTML(doc, imprimo::NoCodes, true);
    } catch (const DbError& e) {
        ui->Pasek2->setValue(0);
        Dialogs::showDbError(e);
        return;
    } catch (const std::runtime_error& e) {
        ui->Pasek2->setValue(0);
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd..."),
                            QString::fromUtf8(e.what()));
        return;
    }
    ui->Pasek2->setValue(0);
}

void TF_Raporty::EksportClick()
{
    if (ui->Lista->topLevelItemCount() == 0) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Brak danych..."),
                            QStringLiteral("Nie ma czego eksportować. Lista jest pusta"));
        return;
    }
    // The export form receives a table taken from Lista and the report's title.
    TF_Export::showFor(this, ListTable::of(ui->Lista), naglowek);
}

void TF_Raporty::pomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("Raporty.htm"));
}
