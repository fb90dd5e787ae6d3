/*
 * Switches the active unit and wires the clicks that lead to the unit list. A click on the header
 * or its icon opens the unit list through a small event filter. The tile handlers find a tile by
 * its number, read the unit id from the tile's edit, switch to that unit and may then open a page.
 * przelaczJednostke loads the unit record and empties every name list and page list of the former
 * unit. It then fills the header, the unit fields and the id edit, and reloads the data years, the
 * tile marks, the members list and the trip statistics.
 */
#include "Frm_Main.h"

#include "BusyCursor.h"
#include "Frm_Jednostki_OSP.h"
#include "UnitList.h"
#include "UnitTile.h"
#include "ui_Frm_Main.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>

#include <functional>

namespace {

const QString FiveBlanks = QStringLiteral("     ");

// Turns a left click on a widget that has no click of its own into a call.
class ClickFilter : public QObject
{
public:
    // The filter is parented to its target, so it is deleted together with the widget it watches.
    ClickFilter(QWidget* target, std::function<void()> onClick)
        : QObject(target), m_onClick(std::move(onClick))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            m_onClick();
            // Returning true consumes the release, so the target's own handling of it never runs.
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> m_onClick;
};

// The switch of a tile's unit; false when the tile or its unit is gone.
bool przelaczZKafelka(TForm1* w, int n)
{
    const QString number = QString::number(n);
    auto* tile = w->ui->Box_kafelki->findChild<UnitTile*>(QStringLiteral("PJ_") + number);
    // With no tile of that number the unit list opens instead, and false tells the caller to open
    // no page.
    if (!tile) {
        w->zmien_jednostkeClick();
        return false;
    }
    const auto* edit = tile->findChild<QLineEdit*>(QStringLiteral("Edt_") + number);
    // The tile's edit holds the unit id. A missing edit or an unknown unit gives false. Example: n
    // = 2 looks for tile PJ_2 and its edit Edt_2.
    return edit && w->przelaczJednostke(edit->text());
}

} // namespace

void TForm1::polaczJednostki()
{
    connect(ui->zmien_jednostke, &QToolButton::clicked, this, &TForm1::zmien_jednostkeClick);
    for (QWidget* header : std::initializer_list<QWidget*>{ui->Panel_Head, ui->Image11})
        new ClickFilter(header, [this] { zmien_jednostkeClick(); });
    ui->Image11->setPixmap(connectedUnitIcon().pixmap(20, 20));
}

void TForm1::zmien_jednostkeClick()
{
    unitListForm()->exec();
}

bool TForm1::przelaczJednostke(const QString& nip)
{
    BusyCursor busy;
    const std::optional<unitlist::UnitRecord> unit = unitlist::loadUnit(nip);
    // An unknown id changes nothing: the lists and header of the unit that was active stay as they
    // were.
    if (!unit)
        return false;

    for (QStringList* names : {&Lista_dowodcow, &Lista_kierowcow, &Lista_miast, &Lista_lat})
        names->clear();
    // Every list of unit data belongs to the unit that was active; the pages reload empty lists.
    for (QTreeWidget* list : {ui->lista_czlonek, ui->Lista_sprzet, ui->Lista_akcji, ui->Lista_Mapa,
                              ui->Lista_zawody, ui->Lista_skierowan, ui->Lista_zarzad}) {
        list->setUpdatesEnabled(false);
        list->clear();
        list->setUpdatesEnabled(true);
    }

    ui->Panel_Head->setStyleSheet(QStringLiteral("#Panel_Head { color: rgb(0,0,128); }"));
    Dane_jednostki = 1;
    ui->nazwa->setText(unit->Nazwa);
    ui->adres->setText(unit->Adres);
    ui->miasto->setText(unit->Miasto);
    ui->kod->setText(unit->Kod);
    ui->mail->setText(unit->e_mail);
    ui->NIP->setText(unit->NIP);
    // The header and the unit id change together: handlers test either for an active unit.
    ui->Panel_Head->setText(FiveBlanks + unit->Nazwa);
    ui->NIP_ID->setText(nip);
    ui->Image11->show();

    Laduj_Lista_Archiwow(nip);
    // The data years are sorted after the archive list of the new unit has been loaded.
    Lista_lat.sort();

    for (UnitTile* tile : ui->Box_kafelki->findChildren<UnitTile*>(QString(), Qt::FindDirectChildrenOnly))
        tile->setActive(tile->nip() == nip);
    // The unit list window may not exist yet; it is marked only when it does.
    if (F_Jednostki_OSP)
        F_Jednostki_OSP->zaznaczPolaczona(nip);
    // The members list was just emptied, so it is reloaded at once for the new unit.
    Zaladuj_czlonkow(ui->Progress, false);

    setStatus(0, QStringLiteral("Rok: ") + Rok_roboczy);
    ui->et_rok->setText(QStringLiteral("Rok: ") + Rok_roboczy);
    Laduj_Statystyke_wyjazdow();
    return true;
}

void TForm1::dyn_et_Click(int n)
{
    przelaczZKafelka(this, n);
}

void TForm1::dyn_et_Czlonkowie_Click(int n)
{
    if (przelaczZKafelka(this, n))
        p1Click();
}

void TForm1::dyn_et_Akcje_Click(int n)
{
    if (przelaczZKafelka(this, n))
        p2Click();
}

void TForm1::dyn_et_Sprzet_Click(int n)
{
    if (przelaczZKafelka(this, n))
        p3Click();
}

QString TForm1::Znajdz_Ilosci(const QString& kind, const QString& nip)
{
    const std::optional<int> n = unitlist::count(kind, nip, unitlist::countYear(Rok_roboczy));
    // When no count comes back the result is an empty string, not "0".
    return n ? QString::number(*n) : QString();
}
