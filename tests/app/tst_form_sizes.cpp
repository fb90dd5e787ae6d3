// Every window of the program on a 1366x768 screen less its panel: it can be made that small, and
// its buttons then stand inside it. A form taller than that scrolls its body; its buttons stay put.

#include "Frm_Akcje_Animacja.h"
#include "Frm_Akcje_rozne.h"
#include "Frm_Archiwa.h"
#include "Frm_Chart_opcje.h"
#include "Frm_Clear_db.h"
#include "Frm_Czlonek_czasy.h"
#include "Frm_Export.h"
#include "Frm_Fendrel.h"
#include "Frm_Global_Statystyki.h"
#include "Frm_Imieniny_edit.h"
#include "Frm_Jednostka.h"
#include "Frm_Jednostki_OSP.h"
#include "Frm_Kalendarium.h"
#include "Frm_Kalendarium_fraza.h"
#include "Frm_Kreator_eksportu.h"
#include "Frm_Logowanie.h"
#include "Frm_Main.h"
#include "Frm_Message.h"
#include "Frm_Naprawa_daty_akcja.h"
#include "Frm_Net_Error.h"
#include "Frm_Nowa_Akcja.h"
#include "Frm_Nowa_notatka.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Nowy_sprzet.h"
#include "Frm_Polecenie_przelewu.h"
#include "Frm_Powiadomienia.h"
#include "Frm_Raporty.h"
#include "Frm_Rozlicz_akcje.h"
#include "Frm_Rozliczenie_czasu.h"
#include "Frm_SearchLV.h"
#include "Frm_Skierowanie_edit.h"
#include "Frm_Slowniki.h"
#include "Frm_Sprzet_statystyki.h"
#include "Frm_Sprzety_wyposarzenie.h"
#include "Frm_Stat_materialy.h"
#include "Frm_Statystyki.h"
#include "Frm_Users.h"
#include "Frm_Ustawienia.h"
#include "Frm_Wsz_powiadomeinia.h"
#include "Frm_Zarzad_daty.h"
#include "Frm_Zawody.h"
#include "Frm_Zestawienie_US.h"
#include "Frm_Zestawienie_roczne.h"
#include "Frm_about.h"
#include "Frm_kompresja_pl.h"
#include "Frm_przypomnienia.h"
#include "Frm_sprzet_naprawa.h"
#include "FuelWindow.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "MessageWindow.h"
#include "SettlementEditor.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDialog>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The same unit id is stored as NIP_ID in the working state and handed to TF_about, so the about
// window sees the unit the state is set to.
const QString Unit = QStringLiteral("1111111111");

// A 1366x768 screen less a panel of 40 pixels: what a window may take on a small laptop.
const QSize Screen(1366, 728);

using Factory = std::function<QWidget*(TForm1*)>;

// The windows, each made as its opener makes it, owned by the main window.
const QMap<QString, Factory>& forms()
{
    // Built once, on the first call; QMap keeps its keys sorted, so the data rows come in
    // alphabetical order of these names. A few forms are made on the window that opens them (a
    // TF_Nowa_Akcja, a TF_Kalendarium, a TF_Tankowania_sp) rather than on the main window. The
    // "main window" entry hands back the main window itself.
    static const QMap<QString, Factory> all{
        {"main window", [](TForm1* w) -> QWidget* { return w; }},
        {"message window",
         [](TForm1* w) -> QWidget* {
             return new MessageWindow("Uwaga...", "Tekst", 1, notices::OpensOn::Yes, w);
         }},
        {"TF_Akcje_Animacja", [](TForm1* w) -> QWidget* { return new TF_Akcje_Animacja(w); }},
        {"TF_Akcje_rozne", [](TForm1* w) -> QWidget* { return new TF_Akcje_rozne(w); }},
        {"TF_Archiwa", [](TForm1* w) -> QWidget* { return new TF_Archiwa(w); }},
        {"TF_Chart_opcje", [](TForm1* w) -> QWidget* { return new TF_Chart_opcje(w); }},
        {"TF_Clear_db", [](TForm1* w) -> QWidget* { return new TF_Clear_db(w); }},
        {"TF_Czlonek_czasy",
         [](TForm1* w) -> QWidget* { return new TF_Czlonek_czasy(new TF_Nowa_Akcja(w)); }},
        {"TF_Export", [](TForm1* w) -> QWidget* { return new TF_Export(w); }},
        {"TF_Fendrel", [](TForm1* w) -> QWidget* { return new TF_Fendrel(w); }},
        {"TF_Global_Statystyki", [](TForm1* w) -> QWidget* { return new TF_Global_Statystyki(w); }},
        {"TF_Imieniny_edit", [](TForm1* w) -> QWidget* { return new TF_Imieniny_edit(w); }},
        {"TF_Jednostka", [](TForm1* w) -> QWidget* { return new TF_Jednostka(w); }},
        {"TF_Jednostki_OSP", [](TForm1* w) -> QWidget* { return new TF_Jednostki_OSP(w); }},
        {"TF_Kalendarium", [](TForm1* w) -> QWidget* { return new TF_Kalendarium(w); }},
        {"TF_Kalendarium_fraza",
         [](TForm1* w) -> QWidget* { return new TF_Kalendarium_fraza(new TF_Kalendarium(w)); }},
        {"TF_Kreator_eksportu", [](TForm1* w) -> QWidget* { return new TF_Kreator_eksportu(w); }},
        {"TF_Logowanie", [](TForm1* w) -> QWidget* { return new TF_Logowanie(w); }},
        {"TF_Message", [](TForm1* w) -> QWidget* { return new TF_Message(w); }},
        {"TF_Naprawa_daty_akcja", [](TForm1* w) -> QWidget* { return new TF_Naprawa_daty_akcja(w); }},
        {"TF_Net_Error", [](TForm1* w) -> QWidget* { return new TF_Net_Error(w); }},
        {"TF_Nowa_Akcja", [](TForm1* w) -> QWidget* { return new TF_Nowa_Akcja(w); }},
        {"TF_Nowa_notatka", [](TForm1* w) -> QWidget* { return new TF_Nowa_notatka(w); }},
        {"TF_Nowy_czlonek", [](TForm1* w) -> QWidget* { return new TF_Nowy_czlonek(w); }},
        {"TF_Nowy_sprzet", [](TForm1* w) -> QWidget* { return new TF_Nowy_sprzet(w); }},
        {"TF_Polecenie_przelewu", [](TForm1* w) -> QWidget* { return new TF_Polecenie_przelewu(w); }},
        {"TF_Powiadomienia", [](TForm1* w) -> QWidget* { return new TF_Powiadomienia(w); }},
        {"TF_Raporty", [](TForm1* w) -> QWidget* { return new TF_Raporty(w); }},
        {"TF_Rozlicz_akcje",
         [](TForm1* w) -> QWidget* { return new TF_Rozlicz_akcje(new TF_Nowa_Akcja(w)); }},
        {"TF_Rozliczenie_czasu", [](TForm1* w) -> QWidget* { return new TF_Rozliczenie_czasu(w); }},
        {"TF_Rozliczenie_paliwa",
         [](TForm1* w) -> QWidget* { return new TF_Rozliczenie_paliwa(new TF_Tankowania_sp(w)); }},
        {"TF_SearchLV", [](TForm1* w) -> QWidget* { return new TF_SearchLV(w); }},
        {"TF_Skierowanie_edit", [](TForm1* w) -> QWidget* { return new TF_Skierowanie_edit(w); }},
        {"TF_Slowniki", [](TForm1* w) -> QWidget* { return new TF_Slowniki(w); }},
        {"TF_Sprzet_statystyki", [](TForm1* w) -> QWidget* { return new TF_Sprzet_statystyki(w); }},
        {"TF_Sprzety_wyposarzenie", [](TForm1* w) -> QWidget* { return new TF_Sprzety_wyposarzenie(w); }},
        {"TF_Stat_materialy", [](TForm1* w) -> QWidget* { return new TF_Stat_materialy(w); }},
        {"TF_Statystyki", [](TForm1* w) -> QWidget* { return new TF_Statystyki(w); }},
        {"TF_Tankowania_sp", [](TForm1* w) -> QWidget* { return new TF_Tankowania_sp(w); }},
        {"TF_Users", [](TForm1* w) -> QWidget* { return new TF_Users(w); }},
        {"TF_Ustawienia", [](TForm1* w) -> QWidget* { return new TF_Ustawienia(w); }},
        {"TF_Wsz_powiadomeinia", [](TForm1* w) -> QWidget* { return new TF_Wsz_powiadomeinia(w); }},
        {"TF_Zarzad_daty", [](TForm1* w) -> QWidget* { return new TF_Zarzad_daty(w); }},
        {"TF_Zawody", [](TForm1* w) -> QWidget* { return new TF_Zawody(w); }},
        {"TF_Zestawienie_US", [](TForm1* w) -> QWidget* { return new TF_Zestawienie_US(w); }},
        {"TF_Zestawienie_roczne", [](TForm1* w) -> QWidget* { return new TF_Zestawienie_roczne(w); }},
        {"TF_about", [](TForm1* w) -> QWidget* { return new TF_about(w, Unit, nullptr); }},
        {"TF_kompresja_pl", [](TForm1* w) -> QWidget* { return new TF_kompresja_pl(w); }},
        {"TF_przypomnienia", [](TForm1* w) -> QWidget* { return new TF_przypomnienia(w); }},
        {"TF_sprzet_naprawa", [](TForm1* w) -> QWidget* { return new TF_sprzet_naprawa(w); }},
    };
    // A reference to the one static map, so every caller shares the same factories.
    return all;
}

// The smallest size the window lets itself be given.
QSize smallest(const QWidget* window)
{
    // Takes the larger of the two in each dimension, since either may be unset: a minimum of 500x0
    // and a hint of 400x300 give 500x300.
    return window->minimumSize().expandedTo(window->minimumSizeHint());
}

QString text(const QSize& s)
{
    // For example, QSize(1366, 728) gives "1366x728".
    return QString("%1x%2").arg(s.width()).arg(s.height());
}

// Whether `w` lies in the scrolled part of a scroll area (a list's own rows, a form's body).
bool scrolled(const QWidget* w, const QWidget* window)
{
    // The walk stops below the window, so a window that is itself a scroll area does not mark all
    // of its buttons as scrolled.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        // Item views count too, because they derive from QAbstractScrollArea: a button drawn in a
        // list's rows is scrolled with them.
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    }
    return false;
}

} // namespace

class TestFormSizes : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    // Runs once, before the first data row; every form below is built after the state is filled.
    void initTestCase();
    // Ends the program that initTestCase started, after the last test.
    void cleanupTestCase() { finishProgram(); }
    // Runs before each test and each data row.
    void init() { testenv::recordOutside(); }

    void fitsSmallScreen_data();
    void fitsSmallScreen();
    void actionEditorScrollsItsBody();
    // Reuses the same rows, so every form in forms() is checked by both tests.
    void columnsHoldTheirCaptions_data() { fitsSmallScreen_data(); }
    void columnsHoldTheirCaptions();
};

void TestFormSizes::initTestCase()
{
    startProgram("form_sizes");
    // The start-up sequence is held back, and the main window is opened with both connections, as
    // the options name.
    openMainWindow({.startup = Startup::HeldBack, .connect = HostedAndLocal});
    WorkingState& s = state();
    // The working state is filled as after a login: connected, the unit set and active, a server
    // date, and an administrator with full rights.
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.unitName = QStringLiteral("OSP Kestrów");
    // The server date is today's date in yyyy-MM-dd form.
    s.Data_serwera = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    s.Uzytkownik = QStringLiteral("Administrator");
    s.giveFullRights();
    s.Czy_admin = 1;
}

void TestFormSizes::fitsSmallScreen_data()
{
    QTest::addColumn<QString>("form");
    // Each row is named by its key, so a failure names the form.
    for (const QString& name : forms().keys())
        QTest::newRow(qPrintable(name)) << name;
}

void TestFormSizes::fitsSmallScreen()
{
    QFETCH(QString, form);
    // The name always comes from forms().keys(), so value() never returns an empty function here.
    QWidget* window = forms().value(form)(m_main.get());
    // Deletes the form's top-level window at the end of the row, even when a check fails first. It
    // is null for the main window, which the test base owns and keeps across rows.
    std::unique_ptr<QWidget> owned(window == m_main.get() ? nullptr : window->window());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Lets pending layout and resize events run, so the sizes read below are the settled ones.
    QCoreApplication::processEvents();

    const QSize least = smallest(window);
    // On failure the message gives both the least size and the size the form opened at.
    QVERIFY2(least.width() <= Screen.width() && least.height() <= Screen.height(),
             qPrintable(form + " needs at least " + text(least) + ", as designed " + text(window->size())));

    // boundedTo only shrinks: a window of 1500x600 becomes 1366x600, and one already inside the
    // screen is left as it is.
    window->resize(window->size().boundedTo(Screen));
    // Retried, since the resize may take effect only once its events have been handled.
    QTRY_VERIFY(window->width() <= Screen.width() && window->height() <= Screen.height());
    QCoreApplication::processEvents();
    const QRect inside = window->rect();
    // Skipped: hidden buttons, buttons of other top-level windows parented here, and buttons in a
    // scrolled area, which may lawfully lie out of view.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->window() != window || scrolled(button, window))
            continue;
        // mapTo turns the button's top-left corner into window coordinates; with its size this
        // gives the rect it covers.
        const QRect at(button->mapTo(window, QPoint(0, 0)), button->size());
        QVERIFY2(inside.contains(at), qPrintable(form + ": " + button->objectName() + " \"" + button->text() +
                                                 "\" at " + text(QSize(at.right(), at.bottom())) +
                                                 " outside the window of " + text(window->size())));
    }
    // The main window is shared by the later rows and tests, so it is given back a roomy size.
    if (window == m_main.get())
        window->resize(1280, 800);
}

// The action editor as it opens for a new action: its body scrolls, its buttons stay below it.
void TestFormSizes::actionEditorScrollsItsBody()
{
    // The editor is deleted when the test ends, even on an early failed check.
    auto editor = std::make_unique<TF_Nowa_Akcja>(m_main.get());
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    // 628 pixels, fewer than the body needs, which the check of the scroll bar's maximum below
    // confirms.
    editor->resize(editor->width(), Screen.height() - 100);
    QTRY_COMPARE(editor->height(), Screen.height() - 100);
    auto* body = editor->findChild<QScrollArea*>();
    QVERIFY(body);
    // The notes field must lie in the scrolled body, or focusing it could not scroll anything.
    QVERIFY(body->isAncestorOf(gui::child(editor.get(), "Uwagi")));
    QVERIFY(body->verticalScrollBar()->maximum() > 0);
    // The notes at the bottom come into view when they take the focus.
    QCOMPARE(body->verticalScrollBar()->value(), 0);
    QWidget* notes = gui::child(editor.get(), "Uwagi");
    QVERIFY(gui::focus(notes));
    QTRY_VERIFY(body->verticalScrollBar()->value() > 0);
    // Only the notes' top-left pixel, taken in viewport coordinates, has to be in view.
    const QRect shown(notes->mapTo(body->viewport(), QPoint(0, 0)), QSize(1, 1));
    QVERIFY(body->viewport()->rect().contains(shown));
    for (const char* name : {"Drukuj", "Zapisz", "Anuluj"}) {
        auto* button = gui::child<QAbstractButton>(editor.get(), name);
        // Each button lies outside the scroll area and wholly inside the editor at its reduced
        // height.
        QVERIFY2(!body->isAncestorOf(button), name);
        QVERIFY2(editor->rect().contains(QRect(button->mapTo(editor.get(), QPoint(0, 0)), button->size())),
                 name);
    }
}

// Every shown column of every list of the window is at least as wide as its caption needs, the sort
// mark included; a column that only carries an id for the code is hidden, not a pixel wide.
void TestFormSizes::columnsHoldTheirCaptions()
{
    QFETCH(QString, form);
    QWidget* window = forms().value(form)(m_main.get());
    // Ownership works as in fitsSmallScreen: every form but the main window is deleted when the
    // row ends.
    std::unique_ptr<QWidget> owned(window == m_main.get() ? nullptr : window->window());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    QStringList narrow;
    // Every item view in the window is looked at, but only tree and table views get a header; any
    // other view, or one whose header is hidden, is skipped.
    for (QAbstractItemView* list : window->findChildren<QAbstractItemView*>()) {
        QHeaderView* header = nullptr;
        if (auto* tree = qobject_cast<QTreeView*>(list))
            header = tree->isHeaderHidden() ? nullptr : tree->header();
        else if (auto* table = qobject_cast<QTableView*>(list))
            header = table->horizontalHeader()->isHidden() ? nullptr : table->horizontalHeader();
        // Views with no model, or in another top-level window, are skipped.
        if (!header || !list->model() || list->window() != window)
            continue;
        for (int c = 0; c < header->count(); ++c) {
            const QString caption = list->model()->headerData(c, Qt::Horizontal).toString();
            // Hidden sections and blank captions are passed over, which is how a hidden id column
            // passes.
            if (header->isSectionHidden(c) || caption.trimmed().isEmpty())
                continue;
            // A section narrower than its size hint, for example 40 px of 72, is noted rather than
            // failed at once.
            if (header->sectionSize(c) < header->sectionSizeHint(c))
                narrow << QString("%1 column %2 \"%3\": %4 px of %5")
                              .arg(list->objectName())
                              .arg(c)
                              .arg(caption)
                              .arg(header->sectionSize(c))
                              .arg(header->sectionSizeHint(c));
        }
    }
    // All narrow columns of the form are listed in one failure message.
    QVERIFY2(narrow.isEmpty(), qPrintable(form + ":\n" + narrow.join('\n')));
}

// QTEST_MAIN makes the application and runs the private slots in declaration order, each data test
// once per row.
QTEST_MAIN(TestFormSizes)
#include "tst_form_sizes.moc"
