/*
 * Tests TF_SearchLV, the search dialog that runs over a PageList. It covers the cell-matching
 * rule, a search pass that lists the matching columns in the result tree "Lista", applying a
 * chosen column so that only matching rows stay, stopping, and the static search and
 * attachQuickSearch entry points. init fills m_list with five member rows in single selection.
 * Tests then either show a dialog directly through the search helper, which waits for the searched
 * signal, or call TF_SearchLV::search, which runs the dialog modally; in that case whenSearched
 * polls for the modal dialog and acts once its pass ends. Child widgets are looked up by object
 * name, and the "Anuluj" button reads STOP, Anuluj or Zastosuj depending on the state of the pass.
 */
#include "Dialogs.h"
#include "Frm_SearchLV.h"
#include "GuiDriver.h"
#include "PageList.h"
#include "TestEnv.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

// Lets search_list::ListPage be a data column in openingProtocol_data.
Q_DECLARE_METATYPE(search_list::ListPage)

namespace {

// A members list as the members page lays it out: the id in the first column, then surname,
// first name, function and town.
void fillMembers(PageList* list)
{
    // Column 0 holds the id, which ids() and rowOfId depend on; the other columns are the
    // searchable texts.
    list->listModel()->setHeaders({"id", "Nazwisko", "Imię", "Funkcja", "Miasto"});
    const QList<QStringList> rows = {
        {"1", "Żółkiewski", "Stanisław", "Prezes", "Łódź"},
        {"2", "Kowalski", "Jan", "Naczelnik", "Gdańsk"},
        {"3", "Nowak", "Łucja", "Skarbnik", "Kraków"},
        {"4", "Wiśniewski", "Ewa", "Druh", "Zielona Góra"},
        {"5", "Kowal", "Anna", "Sekretarz", "Łomża"},
    };
    for (const QStringList& r : rows)
        list->listModel()->append(r);
}

QStringList ids(const PageList* list)
{
    // Column 0 of each remaining row, so the result lists the ids that a search kept.
    return gui::rows(list, 0);
}

QStringList resultColumns(const TF_SearchLV& d)
{
    QStringList out;
    // Each result item is written as its first two texts joined by a colon, for example
    // "1:Nazwisko" for a hit in column 1.
    for (int i = 0; i < gui::child<QTreeWidget>(&d, "Lista")->topLevelItemCount(); ++i)
        out << gui::child<QTreeWidget>(&d, "Lista")->topLevelItem(i)->text(0) + ":" +
                   gui::child<QTreeWidget>(&d, "Lista")->topLevelItem(i)->text(1);
    return out;
}

// Acts on the search dialog once its pass has run to its end while it is shown modally.
void whenSearched(const std::function<void(TF_SearchLV*)>& act)
{
    // TF_SearchLV::search blocks in its modal loop, so the test can only act from a timer. This
    // one has no parent, checks every 10 ms, and frees itself once it has acted.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto* d = qobject_cast<TF_SearchLV*>(QApplication::activeModalWidget());
        // Returning keeps the timer polling until a modal search dialog exists, its pass is over
        // and the button no longer reads STOP.
        if (!d || d->searching() || gui::child<QPushButton>(d, "Anuluj")->text() == "STOP")
            return;
        // The timer is stopped before act runs, so act runs only once even if it turns the event
        // loop, for example by clicking the button.
        poll->stop();
        poll->deleteLater();
        act(d);
    });
    poll->start(10);
}

} // namespace

class TestSearchLV : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void matchingRule_data();
    void matchingRule();
    void searchPass_data();
    void searchPass();
    void longListIsSearchedInSlices();
    void applyKeepsMatchingRows_data();
    void applyKeepsMatchingRows();
    void applyNeedsAChosenColumn();
    void stop();
    void escapeWaitsForThePass();
    void openingProtocol_data();
    void openingProtocol();
    void openingFiltersAndKeepsMultipleSelection();
    void quickSearchField();

private:
    // Shows the dialog on `list` and waits for its pass.
    void search(TF_SearchLV& d, PageList* list, const QString& phrase);

    PageList m_list;
};

void TestSearchLV::init()
{
    testenv::recordOutside();
    fillMembers(&m_list);
    m_list.setSelectionMode(QAbstractItemView::SingleSelection);
}

void TestSearchLV::search(TF_SearchLV& d, PageList* source, const QString& phrase)
{
    // The spy is created before show because showing starts the pass, and the signal must not be
    // missed.
    QSignalSpy done(&d, &TF_SearchLV::searched);
    d.setPhrase(phrase);
    // The source list has to be set before show, since the pass begins when the dialog is shown.
    d.Lista_zrodlowa = source;
    d.show();
    QVERIFY(done.wait(5000));
}

void TestSearchLV::matchingRule_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("found");
    // The rules below: case is ignored, Polish capitals included, but a letter with a diacritic
    // never matches its plain letter; the phrase is not trimmed; a blank inside the cell counts
    // like any other character.
    QTest::newRow("middle of a surname") << "Kowalski"
                                         << "wal" << true;
    QTest::newRow("upper-case phrase") << "Kowalski"
                                       << "KOWAL" << true;
    QTest::newRow("Polish capitals") << "Żółkiewski"
                                     << "żÓŁ" << true;
    QTest::newRow("Ł is not L") << "Łucja"
                                << "luc" << false;
    QTest::newRow("ó is not o") << "Kraków"
                                << "kow" << false;
    QTest::newRow("phrase not trimmed") << "Kowalski"
                                        << " kow" << false;
    QTest::newRow("blank inside the cell") << "Zielona Góra"
                                           << "a g" << true;
    QTest::newRow("whole cell") << "Gdańsk"
                                << "GDAŃSK" << true;
}

void TestSearchLV::matchingRule()
{
    QFETCH(QString, cell);
    QFETCH(QString, phrase);
    QFETCH(bool, found);
    QCOMPARE(PageList::matches(cell, phrase), found);
}

void TestSearchLV::searchPass_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("button");
    // The expected results list each column with a hit once, in column order. "ł" hits the
    // surname, first-name and town columns but not the function column, and "3" hits only the id
    // column.
    QTest::newRow("one column") << "kowal" << QStringList{"1:Nazwisko"} << "Wyszukiwanie zakończone!"
                                << "Zastosuj";
    QTest::newRow("several columns, in column order")
        << "ł" << QStringList{"1:Nazwisko", "2:Imię", "4:Miasto"} << "Wyszukiwanie zakończone!"
        << "Zastosuj";
    QTest::newRow("caption column only") << "3" << QStringList{"0:id"} << "Wyszukiwanie zakończone!"
                                         << "Zastosuj";
    QTest::newRow("Polish letters, any case")
        << "ŁÓDŹ" << QStringList{"4:Miasto"} << "Wyszukiwanie zakończone!"
        << "Zastosuj";
    // With no hit the panel reports that the phrase was not found, the button keeps "Anuluj", and
    // the result tree stays hidden.
    QTest::newRow("not found") << "xyz" << QStringList{} << "Frazy nie znaleziono"
                               << "Anuluj";
}

void TestSearchLV::searchPass()
{
    QFETCH(QString, phrase);
    QFETCH(QStringList, columns);
    QFETCH(QString, panel);
    QFETCH(QString, button);

    TF_SearchLV d;
    search(d, &m_list, phrase);
    QCOMPARE(resultColumns(d), columns);
    QCOMPARE(gui::child<QLabel>(&d, "Panel")->text(), panel);
    QCOMPARE(gui::child<QLabel>(&d, "et_fraza")->text(), "Fraza: " + phrase);
    QCOMPARE(gui::child<QPushButton>(&d, "Anuluj")->text(), button);
    QCOMPARE(gui::child<QTreeWidget>(&d, "Lista")->isVisible(), !columns.isEmpty());
    QCOMPARE(d.windowTitle(),
             columns.isEmpty() ? QString("Wyszukiwanie frazy...") : "Wyszukiwanie zakończone...");
    if (!columns.isEmpty()) {
        // After a pass with hits, the first result item is both current and selected, so Zastosuj
        // applies it unless another item is chosen.
        QCOMPARE(gui::child<QTreeWidget>(&d, "Lista")->currentItem(),
                 gui::child<QTreeWidget>(&d, "Lista")->topLevelItem(0));
        QVERIFY(gui::child<QTreeWidget>(&d, "Lista")->topLevelItem(0)->isSelected());
    }
    // Both progress bars are back at 0 once the pass ends.
    QCOMPARE(gui::child<QProgressBar>(&d, "Pasek1")->value(), 0);
    QCOMPARE(gui::child<QProgressBar>(&d, "Pasek2")->value(), 0);
    QCOMPARE(ids(&m_list).size(), 5); // searching alone removes nothing
    if (QTest::currentDataTag() == QByteArray("several columns, in column order"))
        testenv::screenshot(&d, "Frm_SearchLV");
}

void TestSearchLV::longListIsSearchedInSlices()
{
    // Several times longer than the slice the pass checks between two turns of the event loop.
    PageList longList;
    // With 450 rows, only id 437 has "ÓŁ" in its surname and only id 201 has it in its town, so
    // the pass must get through many slices to find both.
    longList.listModel()->setHeaders({"id", "Nazwisko", "Miasto"});
    for (int id = 1; id <= 450; ++id)
        longList.listModel()->append(
            {QString::number(id), id == 437 ? "Zażółć" : "Nowak", id == 201 ? "Żółkiew" : "Kraków"});
    TF_SearchLV d;
    search(d, &longList, "ÓŁ");
    QCOMPARE(resultColumns(d), (QStringList{"1:Nazwisko", "2:Miasto"}));
    // After a pass with hits the button reads "Zastosuj", and it applies the current item, here
    // the first one (the surname column), which keeps only id 437.
    QTest::mouseClick(gui::child<QPushButton>(&d, "Anuluj"), Qt::LeftButton);
    QCOMPARE(ids(&longList), QStringList{"437"});
}

void TestSearchLV::applyKeepsMatchingRows_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<int>("resultRow");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("kept");
    // "kow" in surnames keeps ids 2 and 5. For "ł", result 1 is the first-name column (ids 1 and
    // 3) and result 2 is the town column (ids 1 and 5). "4" in the id column keeps id 4.
    QTest::newRow("surname, button") << "kow" << 0 << "button" << QStringList{"2", "5"};
    QTest::newRow("second column found, Enter") << "ł" << 1 << "enter" << QStringList{"1", "3"};
    QTest::newRow("town, double-click") << "ł" << 2 << "double-click" << QStringList{"1", "5"};
    QTest::newRow("caption column") << "4" << 0 << "button" << QStringList{"4"};
}

void TestSearchLV::applyKeepsMatchingRows()
{
    QFETCH(QString, phrase);
    QFETCH(int, resultRow);
    QFETCH(QString, how);
    QFETCH(QStringList, kept);

    m_list.show();
    // Extended selection lets the row chosen before the search stay selected through the apply.
    m_list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list.selectionModel()->select(
        m_list.listModel()->index(kept.last().toInt() - 1, 0), // selected before the search
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    TF_SearchLV d;
    search(d, &m_list, phrase);
    QTreeWidgetItem* chosen = gui::child<QTreeWidget>(&d, "Lista")->topLevelItem(resultRow);
    gui::child<QTreeWidget>(&d, "Lista")->setCurrentItem(chosen);
    if (how == "button")
        QTest::mouseClick(gui::child<QPushButton>(&d, "Anuluj"), Qt::LeftButton);
    else if (how == "enter")
        QTest::keyClick(gui::child<QTreeWidget>(&d, "Lista"), Qt::Key_Return);
    else
        emit gui::child<QTreeWidget>(&d, "Lista")->itemDoubleClicked(chosen, 1);

    // Every way of applying (button, Enter, double-click) accepts and hides the dialog. It leaves
    // the list visible with updates enabled, the kept rows only, and the earlier selection on its
    // row.
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(!d.isVisible());
    QCOMPARE(ids(&m_list), kept);
    QVERIFY(m_list.selectedRows().contains(m_list.rowOfId(kept.last().toInt())));
    QVERIFY(m_list.isVisible());
    QVERIFY(m_list.updatesEnabled());
    m_list.hide();
}

void TestSearchLV::applyNeedsAChosenColumn()
{
    TF_SearchLV d;
    search(d, &m_list, "kow");
    // With no result item selected there is no column to apply, so the click leaves the dialog
    // open and the list whole.
    gui::child<QTreeWidget>(&d, "Lista")->clearSelection();
    QTest::mouseClick(gui::child<QPushButton>(&d, "Anuluj"), Qt::LeftButton);
    QVERIFY(d.isVisible());
    QCOMPARE(ids(&m_list).size(), 5);
}

void TestSearchLV::stop()
{
    // Before any match: the button is "STOP" from the moment the dialog shows.
    {
        TF_SearchLV d;
        QSignalSpy done(&d, &TF_SearchLV::searched);
        d.setPhrase("Kowal");
        d.Lista_zrodlowa = &m_list;
        d.show();
        // STOP is clicked before the pass has had a turn of the event loop. The dialog then
        // reports a stop, clears the phrase label, lists nothing and turns the button back into
        // "Anuluj", which closes it as rejected.
        QCOMPARE(gui::child<QPushButton>(&d, "Anuluj")->text(), QString("STOP"));
        QTest::mouseClick(gui::child<QPushButton>(&d, "Anuluj"), Qt::LeftButton);
        QVERIFY(done.wait(5000));
        QCOMPARE(gui::child<QLabel>(&d, "Panel")->text(), QString("Wyszukiwanie zatrzymane !"));
        QCOMPARE(gui::child<QLabel>(&d, "et_fraza")->text(), QString());
        QCOMPARE(gui::child<QPushButton>(&d, "Anuluj")->text(), QString("Anuluj"));
        QCOMPARE(gui::child<QTreeWidget>(&d, "Lista")->topLevelItemCount(), 0);
        QTest::mouseClick(gui::child<QPushButton>(&d, "Anuluj"), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
    // After the first match: the results found so far ("ł" would also match Imię and Miasto).
    {
        TF_SearchLV d;
        // The single-shot connection clicks STOP as soon as the first result row is inserted. Only
        // the surname column is listed, but the dialog still ends as a finished pass with
        // Zastosuj.
        connect(
            gui::child<QTreeWidget>(&d, "Lista")->model(), &QAbstractItemModel::rowsInserted, &d,
            [&d] { QTest::mouseClick(gui::child<QPushButton>(&d, "Anuluj"), Qt::LeftButton); },
            Qt::SingleShotConnection);
        search(d, &m_list, "ł");
        QCOMPARE(resultColumns(d), QStringList{"1:Nazwisko"});
        QCOMPARE(gui::child<QLabel>(&d, "Panel")->text(), QString("Wyszukiwanie zakończone!"));
        QCOMPARE(gui::child<QPushButton>(&d, "Anuluj")->text(), QString("Zastosuj"));
    }
}

void TestSearchLV::escapeWaitsForThePass()
{
    TF_SearchLV d;
    bool visibleAfterEscape = false;
    // Escape is pressed while the first result row is being added. The dialog stays visible, the
    // pass runs to all three columns, and only then does the dialog close without applying
    // anything.
    connect(
        gui::child<QTreeWidget>(&d, "Lista")->model(), &QAbstractItemModel::rowsInserted, &d,
        [&] {
            QTest::keyClick(&d, Qt::Key_Escape);
            visibleAfterEscape = d.isVisible();
        },
        Qt::SingleShotConnection);
    search(d, &m_list, "ł");
    QVERIFY(visibleAfterEscape);
    QCOMPARE(resultColumns(d).size(), 3); // the pass ran to its end
    QVERIFY(!d.isVisible());
    QCOMPARE(ids(&m_list).size(), 5);
}

void TestSearchLV::openingProtocol_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<search_list::ListPage>("page");
    QTest::addColumn<QString>("message");
    using search_list::ListPage;
    // A placeholder or blank phrase returns false with no message. An empty list returns false
    // with an information box that names the page's list. In neither case is a dialog left behind
    // or the selection mode changed.
    QTest::newRow("placeholder") << search_list::placeholder() << false << ListPage::Members << QString();
    QTest::newRow("blank") << "   " << false << ListPage::Members << QString();
    QTest::newRow("empty members list")
        << "kow" << true << ListPage::Members << "Nie ma czego filtrować. Lista członków jest pusta";
    QTest::newRow("empty equipment list")
        << "kow" << true << ListPage::Equipment << "Nie ma czego filtrować. Lista sprzętów jest pusta";
    QTest::newRow("empty competitions list") << "kow" << true << ListPage::Competitions
                                             << "Nie ma czego filtrować. Lista współzawodnictw jest pusta";
    QTest::newRow("empty actions list")
        << "kow" << true << ListPage::Actions << "Nie ma czego filtrować. Lista akcji - wyjazdów jest pusta";
    QTest::newRow("empty log list") << "kow" << true << ListPage::Log
                                    << "Nie ma czego filtrować. Lista logów jest pusta";
}

void TestSearchLV::openingProtocol()
{
    QFETCH(QString, phrase);
    QFETCH(bool, emptyList);
    QFETCH(search_list::ListPage, page);
    QFETCH(QString, message);
    if (emptyList)
        m_list.listModel()->clear();
    QWidget owner;
    QVERIFY(!TF_SearchLV::search(&m_list, phrase, page, &owner));
    QVERIFY(owner.findChildren<TF_SearchLV*>().isEmpty());
    QCOMPARE(m_list.selectionMode(), QAbstractItemView::SingleSelection);
    if (message.isEmpty()) {
        QVERIFY(Dialogs::shown().isEmpty());
    } else {
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().caption, QString("Brak danych..."));
        QCOMPARE(Dialogs::shown().first().text, message);
        QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Information);
    }
}

void TestSearchLV::openingFiltersAndKeepsMultipleSelection()
{
    QWidget owner;
    QWidget* parentSeen = nullptr;
    QString phraseSeen;
    // Set up before the call, because TF_SearchLV::search blocks until the dialog closes.
    whenSearched([&](TF_SearchLV* d) {
        parentSeen = d->parentWidget();
        phraseSeen = d->phrase();
        QTest::mouseClick(gui::child<QPushButton>(d, "Anuluj"), Qt::LeftButton);
    });
    // " Kow" goes in with its leading blank, so by the matching rule it hits no cell; the button
    // is still "Anuluj", and the click closes the dialog, so search returns false.
    QVERIFY(!TF_SearchLV::search(&m_list, " Kow", search_list::ListPage::Members, &owner));
    QCOMPARE(parentSeen, &owner);
    QCOMPARE(phraseSeen, QString(" Kow")); // the field's text as typed
    QCOMPARE(ids(&m_list).size(), 5);      // " Kow" with its blank is in no cell: "Anuluj" closed it

    whenSearched(
        [](TF_SearchLV* d) { QTest::mouseClick(gui::child<QPushButton>(d, "Anuluj"), Qt::LeftButton); });
    // "Kow" hits the surnames of ids 2 and 5, and the click on Zastosuj applies them. search then
    // returns true and leaves the list in extended selection.
    QVERIFY(TF_SearchLV::search(&m_list, "Kow", search_list::ListPage::Members, &owner));
    QCOMPARE(ids(&m_list), (QStringList{"2", "5"}));
    QCOMPARE(m_list.selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(owner.findChildren<TF_SearchLV*>().isEmpty()); // freed after use
}

void TestSearchLV::quickSearchField()
{
    QWidget page;
    auto* field = new QLineEdit(&page);
    auto* pageList = new PageList(&page);
    fillMembers(pageList);
    // When it is not focused, the field shows the placeholder in grey (128, 128, 128). Focusing it
    // clears it to black text, Enter with a real phrase opens the search, and losing focus brings
    // the placeholder back.
    TF_SearchLV::attachQuickSearch(field, pageList, search_list::ListPage::Members, &page);
    QCOMPARE(field->text(), search_list::placeholder());
    QCOMPARE(field->palette().color(QPalette::Text), QColor(128, 128, 128));

    // Enter on the placeholder opens nothing.
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(page.findChildren<TF_SearchLV*>().isEmpty());

    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(field, &in);
    QCOMPARE(field->text(), QString());
    QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::black));

    // "wiś" hits only the surname of id 4.
    field->setText("wiś");
    whenSearched(
        [](TF_SearchLV* d) { QTest::mouseClick(gui::child<QPushButton>(d, "Anuluj"), Qt::LeftButton); });
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(ids(pageList), QStringList{"4"});
    QCOMPARE(field->text(), QString("wiś")); // Enter leaves the text

    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
    QCOMPARE(field->text(), search_list::placeholder());
    QCOMPARE(field->palette().color(QPalette::Text), QColor(128, 128, 128));
}

QTEST_MAIN(TestSearchLV)
#include "tst_searchlv.moc"
