/*
 * Member-list part of TForm1. polaczCzlonkow wires the toolbar, filter panel, alphabet list and
 * keyboard helpers to the slots below, and it must run before any of them can fire.
 * Zaladuj_czlonkow runs a MemberList query for the unit, with an optional FiltrCzlonkow. It
 * collects rows in a detached list through MemberList::Wczytywanie, which is also given
 * Lista_dowodcow, Lista_kierowcow and Lista_miast, then adds them to the tree in one call. The
 * filter combo decides which editors show and which filter Szukaj_czlonekClick builds. Refresh
 * returns to all members.
 */
#include "Frm_Main.h"

#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Net_Error.h"
#include "Frm_SearchLV.h"
#include "Launcher.h"
#include "MemberList.h"
#include "MemberRow.h"
#include "Records.h"
#include "Rights.h"
#include "ui_Frm_Main.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>

namespace {

// Windows line break joining the lines of message-box texts.
const QString CRLF = QStringLiteral("\r\n");
const QString Zapisanych = QStringLiteral("Zapisanych Członków: ");
const QString NaLiscie = QStringLiteral("Jesteś w: Lista członków OSP");
// Label3 shows one of these two texts, and Label3Click uses the current text to decide which way
// to toggle.
const QString Ukryj = QStringLiteral("Ukryj filtry");
const QString Pokaz = QStringLiteral("Pokaż filtry");

// Items of cmb_filtr_czlonek.
enum Filtr { F_Wszyscy, F_Nazwisko, F_Daty, F_Rodzaj, F_Plec };
// The last item of cmb_plec, "Wszyscy członkowie", lists the whole unit.
constexpr int PlecWszyscy = 4;

// Calls `onClick` when the label is clicked.
class Klikniecie : public QObject
{
public:
    // Parented to the widget, so it is deleted with it; the caller need not keep the pointer.
    Klikniecie(QWidget* widget, std::function<void()> onClick)
        : QObject(widget), m_onClick(std::move(onClick))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            m_onClick();
        // Always returns false, so the label still handles the release itself.
        return false;
    }

private:
    std::function<void()> m_onClick;
};

// The first row of the list whose surname begins with the letter, both in capitals.
QTreeWidgetItem* pierwszyNaLitere(QTreeWidget* lista, QChar litera)
{
    // Both sides are uppercased, so a typed 'k' finds "Kowal". The scan is linear from the top,
    // and an empty surname never matches.
    const QString szukana = QString(litera).toUpper();
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lista->topLevelItem(i);
        if (item->text(MemberRow::Nazwisko).left(1).toUpper() == szukana)
            return item;
    }
    return nullptr;
}

// Keys of the members list: Enter opens the member, Del deletes him, a letter jumps to the first
// surname that begins with it.
class KlawiszeListy : public QObject
{
public:
    // Parented to the list, so the filter lives and dies with it.
    explicit KlawiszeListy(TForm1* okno, QTreeWidget* lista) : QObject(lista), m_okno(okno), m_lista(lista)
    {
        lista->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        // Keys with Ctrl, Alt or Meta pass through so that shortcuts still work.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_okno->Edytuj_czlonkaClick();
            return true;
        case Qt::Key_Delete:
            m_okno->usun_czlonekClick();
            return true;
        default:
            break;
        }
        const QString tekst = k->text();
        // Only a single printable, non-space character is handled; space and multi-character input
        // reach the list unchanged.
        if (tekst.size() != 1 || tekst.at(0).isSpace() || !tekst.at(0).isPrint())
            return false;
        if (tekst.at(0).isLetter()) {
            if (QTreeWidgetItem* item = pierwszyNaLitere(m_lista, tekst.at(0))) {
                m_lista->setCurrentItem(item);
                m_lista->scrollToItem(item, QAbstractItemView::PositionAtTop);
            }
        }
        // Digits and signs do nothing: the list's own type-ahead would search the hidden id column.
        return true;
    }

private:
    TForm1* m_okno;
    QTreeWidget* m_lista;
};

// The selected row: the current one when it is selected, else the first selected.
QTreeWidgetItem* wybrany(QTreeWidget* lista)
{
    QTreeWidgetItem* current = lista->currentItem();
    if (current && current->isSelected())
        return current;
    const QList<QTreeWidgetItem*> selected = lista->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// The record buttons of the toolbar need a selected row.
void wlaczPrzyciski(Ui::TForm1* ui)
{
    // Controls only the toolbar actions; the context menu's actions are set when it opens.
    const bool jest = wybrany(ui->lista_czlonek) != nullptr;
    ui->Edytuj_czlonka->setEnabled(jest);
    ui->usun_czlonek->setEnabled(jest);
}

QString nazwa(const QTreeWidgetItem* item)
{
    // Surname, a space, then the first name. This text is used in the delete question, the log and
    // the case-insensitive match against Lista_dowodcow.
    return item->text(MemberRow::Nazwisko) + QLatin1Char(' ') + item->text(MemberRow::Imie);
}

} // namespace

void TForm1::polaczCzlonkow()
{
    connect(ui->Odswiez_czlonek, &QAction::triggered, this, &TForm1::Odswiez_czlonekClick);
    connect(ui->Odswiez1, &QAction::triggered, this, &TForm1::Odswiez_czlonekClick);
    connect(ui->Szukaj_czlonek, &QPushButton::clicked, this, &TForm1::Szukaj_czlonekClick);
    connect(ui->edt_szukaj_czlonek, &QLineEdit::returnPressed, this, &TForm1::Szukaj_czlonekClick);
    connect(ui->cmb_filtr_czlonek, &QComboBox::activated, this, &TForm1::cmb_filtr_czlonekChange);
    connect(ui->cmb_rodzaj, &QComboBox::activated, this, &TForm1::cmb_rodzajChange);
    connect(ui->cmb_plec, &QComboBox::activated, this, &TForm1::cmb_plecChange);
    // Not stored: Label3 owns the object.
    new Klikniecie(ui->Label3, [this] { Label3Click(); });
    connect(ui->Lista_alfabet, &QListWidget::itemClicked, this, &TForm1::Lista_alfabetClick);
    // Both a click and activation (for example Enter on the alphabet list) load by the chosen
    // letter.
    connect(ui->Lista_alfabet, &QListWidget::itemActivated, this, &TForm1::Lista_alfabetClick);

    connect(ui->usun_czlonek, &QAction::triggered, this, &TForm1::usun_czlonekClick);
    connect(ui->Usun1, &QAction::triggered, this, &TForm1::usun_czlonekClick);
    connect(ui->wyslij_mail_czlonek, &QAction::triggered, this, &TForm1::wyslij_mail_czlonekClick);
    connect(ui->stat_czlonek, &QAction::triggered, this, &TForm1::stat_czlonekClick);
    // The toolbar's new-member action just triggers Nowyczonek1, so both share that action's
    // handler.
    connect(ui->Nowy_czlonek, &QAction::triggered, ui->Nowyczonek1, &QAction::trigger);
    connect(ui->Edytuj_czlonka, &QAction::triggered, this, &TForm1::Edytuj_czlonkaClick);
    connect(ui->Edytuj1, &QAction::triggered, this, &TForm1::Edytuj_czlonkaClick);
    connect(ui->lista_czlonek, &QTreeWidget::itemDoubleClicked, this, &TForm1::Edytuj_czlonkaClick);
    connect(ui->K_eksportu_czlonek, &QAction::triggered, this,
            [this] { modulNiedostepny(QStringLiteral("Kreator eksportu")); });
    connect(ui->Eksportuj_czlonek, &QAction::triggered, this,
            [this] { modulNiedostepny(QStringLiteral("Eksport danych")); });
    connect(ui->Skierowania_czlonek, &QAction::triggered, this, [this] { Wykonaj_zadanie(33); });

    new KlawiszeListy(this, ui->lista_czlonek);
    connect(ui->lista_czlonek, &QTreeWidget::itemSelectionChanged, this, [this] { wlaczPrzyciski(ui); });
    // Sets the initial state before any row exists.
    wlaczPrzyciski(ui);
    connect(ui->lista_czlonek, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const bool jest = wybrany(ui->lista_czlonek) != nullptr;
        for (QAction* a : {ui->Edytuj1, ui->Usun1, ui->wyslij_mail_czlonek, ui->stat_czlonek})
            a->setEnabled(jest);
        ui->menu_czlonek->popup(ui->lista_czlonek->viewport()->mapToGlobal(pos));
    });
    TF_SearchLV::polaczPoleSzukania(ui->znajdz_czlonek, ui->lista_czlonek, searchlv::Strona::Czlonkowie,
                                    this);
}

void TForm1::Zaladuj_czlonkow(QProgressBar* pasek, bool panel, const FiltrCzlonkow* filtr)
{
    // A null filtr loads the whole unit.
    const MemberList::Zapytanie z =
        MemberList::zapytanie(NIP_ID(), filtr ? *filtr : FiltrCzlonkow::wszyscy());
    QString blad;
    MemberList::BladDaty bladDaty;
    {
        BusyCursor busy;
        pasek->setValue(0);
        ListView::Filler filler(ui->lista_czlonek);
        // The panel is hidden while it is moved. Its left edge sits 30 px right of Panel_L, its
        // bottom edge sits at the central widget's middle, and it is as wide as PC1 less 60. For
        // example, with Panel_L 200 wide, PC1 800 wide, height 600 and a panel 50 high, it goes to
        // x 230, y 250, width 740.
        if (panel) {
            ui->Panel_Progress->hide();
            ui->Panel_Progress_caption->setText(QStringLiteral("Ładowanie Listy członków. Czekaj..."));
            const int wysokosc = ui->Panel_Progress->height();
            ui->Panel_Progress->setGeometry(ui->Panel_L->width() + 30,
                                            ui->centralwidget->height() / 2 - wysokosc, ui->PC1->width() - 60,
                                            wysokosc);
            ui->Panel_Progress->raise();
            ui->Panel_Progress->show();
            // repaint() paints at once, because the loop below keeps the event loop from running.
            ui->Panel_Progress->repaint();
        }
        QList<QTreeWidgetItem*> wiersze;
        MemberList::Wczytywanie wczytywanie(wiersze, Lista_dowodcow, Lista_kierowcow, Lista_miast);
        try {
            Sql q = z.przygotuj(db::hosted());
            q.exec();
            pasek->setMaximum(std::max(q.query().size(), 1));
            // The bar repaints at once on every change: a few steps a second are enough.
            QElapsedTimer odPaska;
            odPaska.start();
            for (int licznik = 1; q.next(); ++licznik) {
                wczytywanie.dodaj(q);
                // The first test passes every 256th row, and the bar then moves only if more than
                // 100 ms have passed. A fast load of 10,000 rows therefore updates it a few times,
                // not 10,000 times.
                if ((licznik & 0xFF) == 0 && odPaska.elapsed() > 100) {
                    pasek->setValue(licznik);
                    odPaska.restart();
                }
            }
        } catch (const DbError& e) {
            blad = e.text();
        }
        // Whatever was read goes in, as far as the load came; updates are still off.
        ui->lista_czlonek->addTopLevelItems(wiersze);
        // The first bad date met while reading, if any, is kept and reported after the busy cursor
        // ends.
        bladDaty = wczytywanie.bladDaty();
        pasek->setValue(0);
        ui->Panel_Progress->hide();
    }
    wlaczPrzyciski(ui);
    // A database error takes precedence; a date error is shown only when the query itself
    // succeeded.
    if (!blad.isEmpty())
        pokazBladLadowaniaCzlonkow(this, blad);
    else if (bladDaty.jest())
        pokazBladLadowaniaCzlonkow(this, bladDaty.opis, bladDaty.id, bladDaty.czlonek);
}

void TForm1::Odswiez_czlonekClick()
{
    // Resets the filter to all members and hides its editors; Label3's text is left as it is.
    ui->cmb_filtr_czlonek->setCurrentIndex(F_Wszyscy);
    for (QWidget* pole : std::initializer_list<QWidget*>{ui->et_od_do_czlonek, ui->et_do_czlonek,
                                                         ui->edt_szukaj_czlonek, ui->data_od_czlonek,
                                                         ui->data_do_czlonek, ui->cmb_rodzaj, ui->cmb_plec})
        pole->hide();
    Zaladuj_czlonkow(ui->Progress, true);
    setStatus(2, Zapisanych + QString::number(ui->lista_czlonek->topLevelItemCount()));
    setStatus(1, NaLiscie);
}

void TForm1::Szukaj_czlonekClick()
{
    // Stays default-constructed for F_Wszyscy and for the whole-unit sex item.
    FiltrCzlonkow filtr;
    switch (ui->cmb_filtr_czlonek->currentIndex()) {
    case F_Nazwisko:
        // The check ignores surrounding spaces, but the text passed on is the raw one.
        if (ui->edt_szukaj_czlonek->text().trimmed().isEmpty()) {
            Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Wpisz nazwisko..."),
                                QStringLiteral("Wpisz w polu nazwisko członka do wyszukania"));
            ui->edt_szukaj_czlonek->setFocus();
            return;
        }
        filtr = FiltrCzlonkow::wedlugNazwiska(ui->edt_szukaj_czlonek->text());
        break;
    case F_Daty:
        filtr = FiltrCzlonkow::wedlugDat(ui->data_od_czlonek->date(), ui->data_do_czlonek->date());
        break;
    case F_Rodzaj:
        filtr = FiltrCzlonkow::wedlugRodzaju(ui->cmb_rodzaj->currentText());
        break;
    case F_Plec:
        // The sex combo's last item stands for the whole unit.
        if (ui->cmb_plec->currentIndex() >= 0 && ui->cmb_plec->currentIndex() < PlecWszyscy)
            filtr = FiltrCzlonkow::wedlugGrupy(ui->cmb_plec->currentText());
        break;
    default:
        break;
    }
    Zaladuj_czlonkow(ui->Progress, true, &filtr);
    setStatus(2, Zapisanych + QString::number(ui->lista_czlonek->topLevelItemCount()));
    setStatus(1, NaLiscie);
}

// The caption shows for every filter except F_Wszyscy; setBuddy ties its mnemonic to the editor in
// use.
void TForm1::cmb_filtr_czlonekChange()
{
    const int filtr = ui->cmb_filtr_czlonek->currentIndex();
    ui->edt_szukaj_czlonek->setVisible(filtr == F_Nazwisko);
    ui->data_od_czlonek->setVisible(filtr == F_Daty);
    ui->data_do_czlonek->setVisible(filtr == F_Daty);
    ui->et_do_czlonek->setVisible(filtr == F_Daty);
    ui->et_od_do_czlonek->setVisible(filtr != F_Wszyscy);
    switch (filtr) {
    case F_Nazwisko:
        ui->et_od_do_czlonek->setText(QStringLiteral("Wpisz nazwisko...:"));
        ui->et_od_do_czlonek->setBuddy(ui->edt_szukaj_czlonek);
        ui->edt_szukaj_czlonek->setFocus();
        break;
    case F_Daty:
        ui->et_od_do_czlonek->setText(QStringLiteral("od:"));
        ui->et_od_do_czlonek->setBuddy(ui->data_od_czlonek);
        ui->data_od_czlonek->setFocus();
        break;
    case F_Rodzaj:
        ui->et_od_do_czlonek->setText(QStringLiteral("Wybierz rodzaj..."));
        ui->et_od_do_czlonek->setBuddy(ui->cmb_rodzaj);
        // The kind combo is filled once, from Lista_rodzajow_czlonkow, and its first item is
        // selected if none is.
        if (ui->cmb_rodzaj->count() == 0)
            ui->cmb_rodzaj->addItems(Lista_rodzajow_czlonkow);
        if (ui->cmb_rodzaj->currentIndex() < 0 && ui->cmb_rodzaj->count() > 0)
            ui->cmb_rodzaj->setCurrentIndex(0);
        break;
    case F_Plec:
        ui->et_od_do_czlonek->setText(QStringLiteral("Wybierz płeć..."));
        ui->et_od_do_czlonek->setBuddy(ui->cmb_plec);
        // The sex combo returns to its first item each time this filter is chosen.
        ui->cmb_plec->setCurrentIndex(0);
        break;
    default:
        break;
    }
    ui->cmb_rodzaj->setVisible(filtr == F_Rodzaj);
    ui->cmb_plec->setVisible(filtr == F_Plec);
}

void TForm1::Label3Click()
{
    // Hiding removes every filter widget. Showing runs cmb_filtr_czlonekChange first, so only the
    // editors of the current filter come back.
    if (ui->Label3->text() == Ukryj) {
        ui->Label3->setText(Pokaz);
        for (QWidget* w :
             std::initializer_list<QWidget*>{ui->cmb_filtr_czlonek, ui->Szukaj_czlonek, ui->et_od_do_czlonek,
                                             ui->et_do_czlonek, ui->edt_szukaj_czlonek, ui->data_od_czlonek,
                                             ui->data_do_czlonek, ui->cmb_rodzaj, ui->cmb_plec})
            w->hide();
    } else {
        ui->Label3->setText(Ukryj);
        cmb_filtr_czlonekChange();
        ui->cmb_filtr_czlonek->show();
        ui->Szukaj_czlonek->show();
    }
}

void TForm1::cmb_plecChange()
{
    const int plec = ui->cmb_plec->currentIndex();
    // Any sex item searches at once. The whole-unit item goes through a full refresh instead,
    // which also resets the filter combo to F_Wszyscy.
    if (plec >= 0 && plec < PlecWszyscy) {
        Szukaj_czlonekClick();
    } else {
        Odswiez_czlonekClick();
        ui->cmb_plec->hide();
    }
}

void TForm1::cmb_rodzajChange()
{
    // A change of kind searches at once, without the Szukaj button.
    Szukaj_czlonekClick();
}

void TForm1::Lista_alfabetClick()
{
    const QListWidgetItem* item = ui->Lista_alfabet->currentItem();
    // Only a current item that is also selected loads anything.
    if (!item || !item->isSelected())
        return;
    // "All" becomes an empty letter for wedlugLitery.
    const QString litera = item->text() == QLatin1String("All") ? QString() : item->text();
    const FiltrCzlonkow filtr = FiltrCzlonkow::wedlugLitery(litera);
    // No progress panel here, and only the count is updated, not the "Jesteś w" status.
    Zaladuj_czlonkow(ui->Progress, false, &filtr);
    setStatus(2, Zapisanych + QString::number(ui->lista_czlonek->topLevelItemCount()));
}

void TForm1::usun_czlonekClick()
{
    // Without delete rights the command stops without a message.
    if (!rights::canDelete(rights::Area::CZ))
        return;
    QTreeWidgetItem* item = wybrany(ui->lista_czlonek);
    if (!item)
        return;
    const QString czlonek = nazwa(item);
    if (Dialogs::Okno_Komunikatu(QStringLiteral("Usunięcie..."),
                                 QStringLiteral("Czy napewno czcesz na stałe usunąć członka") + CRLF +
                                     czlonek + QLatin1Char('?'),
                                 4) != 1)
        return;
    try {
        BusyCursor busy;
        // The record id is read from the MemberRow::Id column of the row.
        MemberList::usunCzlonka(db::hosted(), NIP_ID(), item->text(MemberRow::Id).toInt());
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd usuwania..."),
                            QStringLiteral("Błąd usuwania! ") + CRLF + e.text());
        return;
    }
    // Every commander entry equal to the member's name, ignoring case, is dropped.
    Lista_dowodcow.removeIf([&](const QString& n) { return n.compare(czlonek, Qt::CaseInsensitive) == 0; });
    if (Pisz_logi == 1)
        Zapisz_log_po_zapisie(QStringLiteral("Członkowie OSP"), QStringLiteral("DEL"), czlonek);
    // Deleting the item also takes it out of the tree.
    delete item;
    setStatus(2, Zapisanych + QString::number(ui->lista_czlonek->topLevelItemCount()));
}

void TForm1::wyslij_mail_czlonekClick()
{
    const QTreeWidgetItem* item = wybrany(ui->lista_czlonek);
    if (!item)
        return;
    // Surrounding spaces are dropped, so an address made only of spaces counts as missing.
    const QString adres = item->text(MemberRow::Email).trimmed();
    if (adres.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Brak adresu..."),
                            QStringLiteral("Na wybranego członka nie zarejestrowano żadnego adresu e-mail"));
        return;
    }
    // MemberList::adresMailto turns the address into the link that Launcher opens.
    Launcher::open(MemberList::adresMailto(adres));
}

void TForm1::stat_czlonekClick()
{
    // Needs a selected row before it reports that the module is unavailable.
    if (!wybrany(ui->lista_czlonek))
        return;
    modulNiedostepny(QStringLiteral("Statystyka wyjazdów członka"));
}
