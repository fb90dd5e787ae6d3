/*
 * Shows the template rows as id, description and file name, and turns the toolbar actions, the
 * context menu, a double click and the Return and Delete keys into opening, adding, deleting and
 * reloading templates. Table work runs through guarded, which shows a DbError and returns false so
 * the handler stops. Adding and deleting ask the user first. After adding, the whole list is
 * reloaded, while deleting removes only the list item. Opening refuses programs and files with no
 * associated application before it passes the path to Launcher.
 */
#include "TemplatesPage.h"

#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "Launcher.h"
#include "Shell.h"
#include "Templates.h"
#include "ui_TemplatesPage.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressBar>
#include <QTreeWidget>

namespace {

// The order matches the texts given to fill.add and the columns read back with row->text.
enum Column { IdColumn, DescriptionColumn, FileColumn };

// The first entry accepts any file. add checks only the name, and the kind is judged only when the
// file is opened.
const QString OpenFilter = QStringLiteral(
    "Wszystkie pliki (*.*);;MS Word (*.doc,*.rtf) (*.doc *.rtf);;OpenOffice (*.odt) (*.odt);;"
    "MS Excel (*.xls,*.csv) (*.xls *.csv);;Pliki PDF (*.pdf);;Zdjęcia (*.bmp *.jpg *.png *.gif)");

const QString CountLabel = QStringLiteral("Zapisanych dokumentów - szablonów: ");

} // namespace

TemplatesPage::TemplatesPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::TemplatesPage>())
{
    ui->setupUi(this);
    // One width for each Column entry, with 0 for the id column.
    layOutColumns(ui->Lista_szablony, {0, 400, 250});
    countRows(ui->Lista_szablony->model(), countLabel(CountLabel));

    menu_szablony = new QMenu(this);
    menu_szablony->setObjectName(QStringLiteral("menu_szablony"));
    menu_szablony->addAction(ui->OtworzDokumentSzablon1);
    menu_szablony->addAction(ui->NowyDokumentSzablon1);
    menu_szablony->addSeparator();
    menu_szablony->addAction(ui->Usunszablon1);
    ui->Lista_szablony->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->Lista_szablony, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // pos is in viewport coordinates, so it is mapped to global coordinates for the popup.
        menu_szablony->popup(ui->Lista_szablony->viewport()->mapToGlobal(pos));
    });
    // Del belongs to the list: elsewhere in the window it deletes nothing here.
    ui->Usunszablon1->setShortcutContext(Qt::WidgetShortcut);

    connect(ui->nowy_szablon, &QAction::triggered, this, &TemplatesPage::nowy_szablonClick);
    connect(ui->NowyDokumentSzablon1, &QAction::triggered, this, &TemplatesPage::nowy_szablonClick);
    connect(ui->otworz_szablon, &QAction::triggered, this, &TemplatesPage::otworz_szablonClick);
    connect(ui->OtworzDokumentSzablon1, &QAction::triggered, this, &TemplatesPage::otworz_szablonClick);
    connect(ui->Odswiez_szablon, &QAction::triggered, this, &TemplatesPage::Odswiez_szablonClick);
    connect(ui->Usun_szablon, &QAction::triggered, this, &TemplatesPage::Usun_szablonClick);
    connect(ui->Usunszablon1, &QAction::triggered, this, &TemplatesPage::Usun_szablonClick);
    connect(ui->Wlasne_szablony, &QAction::triggered, this, [] {
        if (Shell* shell = Shell::get())
            shell->runTask(34);
    });
    connect(ui->Lista_szablony, &QTreeWidget::itemDoubleClicked, this, [this] { otworz_szablonClick(); });
    // Without the filter, Return, Enter and Delete would not reach eventFilter.
    ui->Lista_szablony->installEventFilter(this);
}

TemplatesPage::~TemplatesPage() = default;

void TemplatesPage::fitColumns(int width, int height)
{
    Q_UNUSED(height);
    // The description column takes what the file column and a 30-pixel margin leave. A width of
    // 900 with the file column at 250 gives 620.
    fitColumn(ui->Lista_szablony, 1, width - ui->Lista_szablony->columnWidth(2) - 30);
}

// Returning true consumes Return, Enter and Delete so the list does not act on them as well. Other
// keys and other objects go on to Page.
bool TemplatesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Lista_szablony && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            otworz_szablonClick();
            return true;
        }
        if (key == Qt::Key_Delete) {
            Usun_szablonClick();
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

// Only DbError is caught. Any other exception leaves the handler.
bool TemplatesPage::guarded(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
        return false;
    }
}

void TemplatesPage::Zaladuj_szablony(QProgressBar* bar)
{
    BusyCursor busy;
    Shell* shell = Shell::get();
    // Only the shell's own bar brings up the loading panel. Any other bar is only advanced.
    const bool mainBar = shell && bar && bar == shell->progressBar();
    if (bar)
        bar->setValue(0);
    if (mainBar)
        shell->showProgressPanel(QStringLiteral("Ładowanie szablonów. Proszę czekać..."));
    // The panel, the bar and the count are put back whatever the load ends with.
    struct End
    {
        TemplatesPage* page;
        QProgressBar* bar;
        Shell* shell;
        bool mainBar;
        // This runs on a normal return and also when the DbError below is rethrown, because end is
        // already built by then.
        ~End()
        {
            if (bar)
                bar->setValue(0);
            if (mainBar)
                shell->hideProgressPanel();
            page->showCount(QStringLiteral("Szablonów - dokumantów: "));
        }
    } end{this, bar, shell, mainBar};

    QList<templates::Row> rows;
    try {
        // The load fails before the Filler exists, so the list keeps its old rows.
        rows = templates::load();
    } catch (const DbError&) {
        // The list keeps the rows it showed.
        setLoaded(false);
        throw;
    }
    setLoaded(true);
    if (bar)
        bar->setMaximum(std::max<qsizetype>(1, rows.size()));
    QFileIconProvider icons;
    ListView::Filler fill(ui->Lista_szablony);
    for (const templates::Row& r : rows) {
        if (bar)
            bar->setValue(bar->value() + 1);
        ListView::Item* item = fill.add({QString::number(r.id), r.Opis, r.Nazwa_pliku});
        // The icon comes from the file's path, so each row shows the system icon for its file
        // type.
        item->setIcon(DescriptionColumn, icons.icon(QFileInfo(templates::pathOf(r.Nazwa_pliku))));
    }
}

void TemplatesPage::Odswiez_szablonClick()
{
    BusyCursor busy;
    Shell* shell = Shell::get();
    // guarded has already shown any DbError, so the count label is set and the page is shown
    // either way. This showCount replaces the label left by End.
    guarded([&] { Zaladuj_szablony(shell ? shell->progressBar() : nullptr); });
    showCount(CountLabel);
    if (shell)
        shell->showPage(this);
}

void TemplatesPage::Szblonydokumentw1Click()
{
    // The list is loaded only while it is empty, so after its last row is deleted each visit
    // reloads it.
    if (ui->Lista_szablony->topLevelItemCount() == 0)
        Odswiez_szablonClick();
    if (Shell* shell = Shell::get()) {
        shell->showPage(this);
        shell->setStatus(1, QStringLiteral("Jesteś w: Szablony"));
    }
    showCount(CountLabel);
}

// The steps are: choose a file, enter a non-empty description, confirm any replacement, then copy
// and insert. The list is reloaded only when the add succeeds.
void TemplatesPage::nowy_szablonClick()
{
    const QString source = Dialogs::openFileName(this, QStringLiteral("Otwórz"), QString(), OpenFilter);
    if (source.isEmpty())
        return;
    QString description;
    if (!Dialogs::inputBox(this, QStringLiteral("Wpisz opis..."),
                           QStringLiteral("Wpisz w polu opis dokumentu - szablonu"), description) ||
        description.isEmpty())
        return;

    const QString name = QFileInfo(source).fileName();
    const QString target = templates::pathOf(name);
    // A file of that name would be overwritten: the user says first whether to replace it, unless the
    // chosen file is that very file.
    if (!target.isEmpty() && templates::fileExists(name) &&
        QFileInfo(source).canonicalFilePath() != QFileInfo(target).canonicalFilePath() &&
        Dialogs::Okno_Komunikatu(QStringLiteral("Zastąpienie..."),
                                 QStringLiteral("W szablonach jest już plik o nazwie: [") + name +
                                     QStringLiteral("]") + format::CRLF +
                                     QStringLiteral("Czy zastąpić go wybranym plikiem?"),
                                 5, Dialogs::OpensOn::No) != 1)
        return;

    // InvalidName also ends with the copy-failed message below.
    templates::Added added = templates::Added::CopyFailed;
    {
        BusyCursor busy;
        if (!guarded([&] { added = templates::add(source, description); }))
            return;
    }
    if (added != templates::Added::Done) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błąd kopiowania..."),
                            QStringLiteral("Nie udało się skopiować pliku do folderu Szablony: ") + name);
        return;
    }
    Odswiez_szablonClick();
}

// A list item whose id text is empty is only removed from the list, with no table work. remove's
// result is not used, so a file kept for another row is not reported. Deleting the item also takes
// it out of the tree.
void TemplatesPage::Usun_szablonClick()
{
    QTreeWidgetItem* row = ui->Lista_szablony->currentItem();
    if (!row || !row->isSelected())
        return;
    if (Dialogs::Okno_Komunikatu(QStringLiteral("Usunięcie..."),
                                 QStringLiteral("Czy napewno czcesz na stałe usunąć Szablon?"), 4,
                                 Dialogs::OpensOn::No) != 1)
        return;
    BusyCursor busy;
    if (!row->text(IdColumn).isEmpty() &&
        !guarded([&] { templates::remove(row->text(IdColumn).toInt(), row->text(FileColumn)); }))
        return;
    delete row;
    showCount(CountLabel);
}

void TemplatesPage::otworz_szablonClick()
{
    QTreeWidgetItem* row = ui->Lista_szablony->currentItem();
    if (!row || !row->isSelected())
        return;
    const QString path = templates::pathOf(row->text(FileColumn));
    // An empty path means the stored name failed validFileName, and it is refused the same way as
    // a program.
    const templates::Kind kind = path.isEmpty() ? templates::Kind::Program : templates::kindOf(path);
    if (kind == templates::Kind::Program) {
        Dialogs::messageBox(
            this, QMessageBox::Critical, QStringLiteral("Błąd uruchomienia..."),
            QStringLiteral("Plik nie jest dokumentem: Kestrov Vandel nie uruchamia programów!"));
        return;
    }
    // An Unknown kind, or a suffix with no associated application, stops the open here.
    if (kind == templates::Kind::Unknown || !Launcher::hasApplicationFor(QFileInfo(path).suffix())) {
        Dialogs::messageBox(
            this, QMessageBox::Warning, QStringLiteral("Brak aplikacji..."),
            QStringLiteral("Nie masz zainstalowanego żadnego programu skojarzonego z takim typem pliku!"));
        return;
    }
    if (!Launcher::openFile(path))
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd uruchomienia..."),
                            QStringLiteral("Próba otwarcia pliku zakończyła się niepowodzeniem!"));
}
