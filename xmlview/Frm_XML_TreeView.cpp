/*
 * Shows one XML file in a dialog with two pages, a tree and its indented text copy. load() reads
 * the file on a QThread, which parses it, writes the text copy into tmp_obj and hands both back
 * through a shared LoadJob; the thread's finished handler, on the window's thread, installs the
 * tree in the model and reports any error. A non-null m_worker is the busy state: setBusy turns
 * off the document actions, a timer copies the atomic progress into the bar, and the document
 * handlers return early meanwhile. The text page is read from the copy on first view; search, save
 * and print then work on the tree, the shown file or the copy.
 */
#include "Frm_XML_TreeView.h"

#include "BusyCursor.h"
#include "Dialogs.h"
#include "Documents.h"
#include "FileWrite.h"
#include "ImprimoCore.h"
#include "Pace.h"
#include "Paper.h"
#include "ProgramFolder.h"
#include "TmpObj.h"
#include "ToolBarKeys.h"
#include "ui_Frm_XML_TreeView.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>
#include <QMimeData>
#include <QPrinterInfo>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QThread>

#include <unistd.h>

using xmlview::XmlTree;

namespace {

const QString ProgramTitle = QStringLiteral("XmlGlance");
// The text of the file shown, in tmp_obj, which "Zapisz jako..." on the text page saves.
const QString TextCopyName = QStringLiteral("print_txt.txt");

struct NamedColour
{
    const char* name;
    Qt::GlobalColor colour;
};

// The standard colours of a colour box.
const NamedColour StandardColours[] = {
    {"Czarny", Qt::black},        {"Kasztanowy", Qt::darkRed}, {"Zielony", Qt::darkGreen},
    {"Oliwkowy", Qt::darkYellow}, {"Granatowy", Qt::darkBlue}, {"Purpurowy", Qt::darkMagenta},
    {"Morski", Qt::darkCyan},     {"Szary", Qt::darkGray},     {"Srebrny", Qt::lightGray},
    {"Czerwony", Qt::red},        {"Limonkowy", Qt::green},    {"Żółty", Qt::yellow},
    {"Niebieski", Qt::blue},      {"Fuksja", Qt::magenta},     {"Błękitny", Qt::cyan},
    {"Biały", Qt::white},
};

// Canonical paths resolve links and relative names, so two names of one file match; a missing file
// has an empty canonical path and never matches, so a save target that does not exist yet is never
// taken for the source.
bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

// What the worker thread hands back: the document, and whether its text copy could be written.
struct LoadJob
{
    // Written only by the worker, read only in the finished handler after the thread has ended.
    xmlview::LoadResult result;
    // Empty when the copy was written, and also when the load failed or was cancelled, where no
    // copy is attempted.
    QString copyError;
};

TF_XML_TreeView::TF_XML_TreeView(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_XML_TreeView>()), m_model(new xmlview::XmlTreeModel(this))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    ui->Drzewo->setModel(m_model);
    ui->Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab stops four spaces wide in the fixed font, so each tab of the indented text copy moves
    // the text four columns.
    ui->Memo1->setTabStopDistance(4 * ui->Memo1->fontMetrics().horizontalAdvance(u' '));

    const QStyle* s = style();
    ui->Laduj_XML->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    ui->Zapisz_XML->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    ui->drukuj_XML->setIcon(
        QIcon::fromTheme(QStringLiteral("document-print"), s->standardIcon(QStyle::SP_FileIcon)));
    ui->rozwin_drzewo->setIcon(s->standardIcon(QStyle::SP_ArrowDown));
    ui->zwin_drzewo->setIcon(s->standardIcon(QStyle::SP_ArrowUp));
    ui->szukaj_XML->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    ui->Zamknij_App->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    // By keys as in any document viewer: the tool bar's buttons in the Tab order, and the keys of
    // opening, saving, printing and searching (a screen reader tells them with the button).
    new ToolBarKeys(ui->ToolBar1);
    ui->Laduj_XML->setShortcut(QKeySequence::Open);
    ui->Zapisz_XML->setShortcut(QKeySequence::Save);
    ui->drukuj_XML->setShortcut(QKeySequence::Print);
    // F3 and the Find key share the handler, which goes on from the last hit while m_position is
    // above 0, so repeated presses walk through the hits.
    ui->szukaj_XML->setShortcuts({QKeySequence(Qt::Key_F3), QKeySequence(QKeySequence::Find)});
    // The window opens on the tree, though the buttons above it come first in the Tab order.
    ui->Drzewo->setFocus();

    for (const NamedColour& c : StandardColours)
        ui->ColorBox1->addItem(QString::fromUtf8(c.name), QColor(c.colour));
    // findData compares the QColor values stored above, so red is preselected as the marking
    // colour.
    ui->ColorBox1->setCurrentIndex(ui->ColorBox1->findData(QColor(Qt::red)));

    menu_xml = new QMenu(this);
    menu_xml->setObjectName(QStringLiteral("menu_xml"));
    // Adds one context-menu action with an object name and wires it to a member handler of this
    // window.
    const auto item = [this](const char* name, const QString& text, void (TF_XML_TreeView::*handler)()) {
        QAction* a = menu_xml->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
    };
    item("menu_rozwin", QStringLiteral("Rozwiń drzewo"), &TF_XML_TreeView::rozwin_drzewoClick);
    item("menu_zwin", QStringLiteral("Zwiń drzewo"), &TF_XML_TreeView::zwin_drzewoClick);
    item("menu_zapisz", QStringLiteral("Zapisz jako..."), &TF_XML_TreeView::Zapisz_XMLClick);
    item("menu_drukuj", QStringLiteral("Drukuj..."), &TF_XML_TreeView::drukuj_XMLClick);
    item("menu_szukaj", QStringLiteral("Szukaj..."), &TF_XML_TreeView::szukaj_XMLClick);
    // Ctrl+C copies the node's whole text; the view itself would copy what it shows, which is cut
    // short for a long node.
    auto* copy = new QAction(QStringLiteral("Kopiuj"), ui->Drzewo);
    copy->setObjectName(QStringLiteral("kopiuj_wezel"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    ui->Drzewo->addAction(copy);
    connect(copy, &QAction::triggered, this, [this] {
        // Only the current node is copied, and only when there is one; FullTextRole gives its text
        // before any cutting for display.
        const QModelIndex current = ui->Drzewo->currentIndex();
        if (current.isValid())
            QGuiApplication::clipboard()->setText(
                current.data(xmlview::XmlTreeModel::FullTextRole).toString());
    });
    connect(ui->Drzewo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_xml->popup(ui->Drzewo->viewport()->mapToGlobal(at)); });

    connect(ui->Laduj_XML, &QAction::triggered, this, &TF_XML_TreeView::Laduj_XMLClick);
    connect(ui->Zapisz_XML, &QAction::triggered, this, &TF_XML_TreeView::Zapisz_XMLClick);
    connect(ui->drukuj_XML, &QAction::triggered, this, &TF_XML_TreeView::drukuj_XMLClick);
    connect(ui->rozwin_drzewo, &QAction::triggered, this, &TF_XML_TreeView::rozwin_drzewoClick);
    connect(ui->zwin_drzewo, &QAction::triggered, this, &TF_XML_TreeView::zwin_drzewoClick);
    connect(ui->szukaj_XML, &QAction::triggered, this, &TF_XML_TreeView::szukaj_XMLClick);
    connect(ui->Zamknij_App, &QAction::triggered, this, &QDialog::close);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_XML_TreeView::cancelLoad);
    // A click on a node drops the search, so the next search asks for a phrase again instead of
    // going on from the old hit.
    connect(ui->Drzewo, &QAbstractItemView::clicked, this, &TF_XML_TreeView::resetSearch);
    connect(ui->PC1, &QTabWidget::currentChanged, this, &TF_XML_TreeView::pageChanged);

    // The worker only stores the percentage; this timer polls it every 50 ms, so the bar is
    // touched only on the window's thread.
    m_progressTimer.setInterval(pace::ms(50));
    connect(&m_progressTimer, &QTimer::timeout, this, [this] { ui->Postep->setValue(m_progress.load()); });
}

TF_XML_TreeView::~TF_XML_TreeView()
{
    // The worker's function captures this and writes m_progress; it is told to stop, cut off from
    // the finished handler so that handler never runs on a window being destroyed, and waited for
    // before the members go.
    if (m_worker) {
        m_cancel = true;
        m_worker->disconnect(this);
        m_worker->wait();
        delete m_worker;
    }
}

void TF_XML_TreeView::useArguments(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return;
    const QString path = arguments.first();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // Only remembers the file; showEvent loads it when the window first appears.
    plik = path;
    setWindowTitle(QStringLiteral("Plik: ") + path);
}

QString TF_XML_TreeView::textCopyPath() const
{
    return Documents::documentPath(TextCopyName);
}

bool TF_XML_TreeView::onTextPage() const
{
    // Page 0 is the tree, page 1 the text copy.
    return ui->PC1->currentIndex() == 1;
}

// --- loading ----------------------------------------------------------------------------------------

void TF_XML_TreeView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show loads; later shows, such as after minimizing, keep what is loaded.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    ui->PC1->setCurrentIndex(0);
    if (!plik.isEmpty())
        load(Entry::Shown);
}

void TF_XML_TreeView::closeEvent(QCloseEvent* event)
{
    // Only asks the worker to stop; the finished handler still runs and tidies up the thread.
    if (m_worker)
        m_cancel = true;
    QDialog::closeEvent(event);
}

void TF_XML_TreeView::load(Entry entry)
{
    // The old tree, text and search go first, so a failed or cancelled load leaves the window
    // empty rather than showing the previous file.
    resetSearch();
    m_model->setTree(nullptr);
    ui->Memo1->clearTextCopy();
    m_textFilled = false;

    // Shared by the worker and the finished handler; the tree later keeps it alive through the
    // model.
    auto job = std::make_shared<LoadJob>();
    // Taken here, so the worker touches none of the window's members but the two atomics.
    const QString path = plik;
    const QString copyPath = textCopyPath();
    m_cancel = false;
    m_progress = 0;
    m_worker = QThread::create([this, job, path, copyPath] {
        // The callback returns false once m_cancel is set, which asks loadFile to stop at its next
        // progress report.
        job->result = xmlview::loadFile(path, [this](int percent) {
            m_progress = percent;
            return !m_cancel.load();
        });
        // A copy of an earlier file must not stay behind as this file's text, nor be printed as it.
        if (job->result.cancelled || !job->result.error.isEmpty()) {
            Documents::removeFile(TextCopyName);
            return;
        }
        QString error;
        // tmp_obj::open can throw std::runtime_error, and write reports a failure through error;
        // both end in the same message naming the copy's path.
        try {
            if (tmp_obj::open()->write(TextCopyName, xmlview::textCopyBytes(job->result.tree), &error))
                return;
        } catch (const std::runtime_error& e) {
            error = QString::fromUtf8(e.what());
        }
        job->copyError = QStringLiteral("Nie można zapisać pliku %1: %2").arg(copyPath, error);
        Documents::removeFile(TextCopyName);
    });
    // finished is emitted from the worker thread, so with this window as context the handler is
    // queued to the window's thread.
    connect(m_worker, &QThread::finished, this, [this, entry, job] {
        // finished comes before the thread has fully ended; wait makes the delete below sound.
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
        // The window is usable again before any message box opens.
        setBusy(false);
        // A cancelled load shows no message and leaves the window empty.
        if (job->result.cancelled) {
            emit loadFinished(false);
            return;
        }
        if (!job->result.error.isEmpty()) {
            // Opening through the dialog gives a parser caption and prefix; a file from the
            // command line or a drop shows the bare error under the program title.
            if (entry == Entry::Opened)
                Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd parsera..."),
                                    QStringLiteral("Błąd parsera XML: \r\n") + job->result.error);
            else
                Dialogs::messageBox(this, QMessageBox::Critical, ProgramTitle, job->result.error);
            emit loadFinished(false);
            return;
        }
        // An aliasing pointer: the model holds the tree while sharing ownership of the whole
        // LoadJob, so the job lives as long as the tree is shown.
        m_model->setTree(std::shared_ptr<const XmlTree>(job, &job->result.tree));
        {
            BusyCursor busy;
            // The checked collapse button makes a new file open collapsed; otherwise it opens
            // fully expanded.
            if (ui->zwin_drzewo->isChecked())
                ui->Drzewo->collapseAll();
            else
                ui->Drzewo->expandAll();
            // Node 0 is expanded either way, so a collapsed tree still shows its first level.
            ui->Drzewo->expand(m_model->indexOf(0));
            // pageChanged will not fire when the text page is already showing, so the text is
            // filled here.
            if (onTextPage())
                fillText();
        }
        // A failed copy is only a warning: the tree is shown, and the text page stays empty.
        if (!job->copyError.isEmpty())
            Dialogs::messageBox(this, QMessageBox::Warning, ProgramTitle, job->copyError);
        emit loadFinished(true);
    });
    // m_worker is already set, so isLoading is true as the busy state begins.
    setBusy(true);
    m_worker->start();
}

void TF_XML_TreeView::cancelLoad()
{
    if (m_worker)
        m_cancel = true;
}

// While a file loads the window paints and shows the progress, but offers nothing that would touch
// the document; "Anuluj" or closing it stops the reading.
void TF_XML_TreeView::setBusy(bool busy)
{
    for (QAction* a : {ui->Laduj_XML, ui->Zapisz_XML, ui->drukuj_XML, ui->szukaj_XML})
        a->setEnabled(!busy);
    // Expanding and collapsing stay off on the text page even when idle.
    for (QAction* a : {ui->rozwin_drzewo, ui->zwin_drzewo})
        a->setEnabled(!busy && !onTextPage());
    menu_xml->setEnabled(!busy);
    // The bar restarts at 0 for each load and is reset when hidden.
    ui->Postep->setValue(0);
    ui->Postep->setVisible(busy);
    ui->Anuluj->setVisible(busy);
    if (busy) {
        setCursor(Qt::BusyCursor);
        m_progressTimer.start();
    } else {
        unsetCursor();
        m_progressTimer.stop();
    }
}

void TF_XML_TreeView::Laduj_XMLClick()
{
    if (isLoading())
        return;
    resetSearch();
    // On the text page the dialog offers *.txt files; the chosen file still goes through the same
    // load.
    const QString filter = onTextPage() ? QStringLiteral("Pliki TXT (*.txt)")
                                        : QStringLiteral("pliki XML (*.xml);;XDB files (*.xdb)");
    const QString path =
        Dialogs::openFileName(this, QStringLiteral("Otwórz plik XML"), programFolder(), filter);
    if (path.isEmpty())
        return;
    plik = path;
    setWindowTitle(QStringLiteral("Plik: ") + path);
    load(Entry::Opened);
}

void TF_XML_TreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag with URLs is accepted while idle; dropFiles checks the count and the kind of file.
    if (event->mimeData()->hasUrls() && !isLoading())
        event->acceptProposedAction();
}

void TF_XML_TreeView::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    // The drop is accepted even when dropFiles then refuses it with a message.
    event->acceptProposedAction();
    dropFiles(paths);
}

void TF_XML_TreeView::dropFiles(const QStringList& paths)
{
    if (isLoading() || paths.isEmpty())
        return;
    if (paths.size() > 1) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Za dużo plików..."),
                            QStringLiteral("Można upuścić tylko jeden plik"));
        return;
    }
    const QFileInfo file(paths.first());
    // A path that no longer exists is ignored without a message.
    if (!file.exists())
        return;
    if (!file.isFile()) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Błędny wybór..."),
                            QStringLiteral("Wybrany objekt nie jest plikiem XML"));
        return;
    }
    // Only the .xml suffix, in any case, is accepted here: "a.XML" loads, "a.xdb" is refused
    // though the open dialog offers it.
    if (file.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Błędny plik..."),
                            QStringLiteral("Wybrany plik nie jest plikiem XML"));
        return;
    }
    plik = file.filePath();
    setWindowTitle(file.filePath());
    load(Entry::Dropped);
}

// --- pages, expanding, search -------------------------------------------------------------------------

void TF_XML_TreeView::pageChanged(int page)
{
    const bool text = page == 1;
    ui->rozwin_drzewo->setEnabled(!text && !isLoading());
    ui->zwin_drzewo->setEnabled(!text && !isLoading());
    ui->ColorBox1->setVisible(text);
    if (text) {
        // Entering the text page ends a node search; the phrase stays but the next search asks
        // again.
        m_position = 0;
        fillText();
    }
}

// The text page is filled when it is first shown: a large file then opens as fast as its tree.
void TF_XML_TreeView::fillText()
{
    // The flag keeps the copy from being read again on each visit to the page; load and markInText
    // clear it.
    if (m_textFilled || !tree() || tree()->isEmpty())
        return;
    BusyCursor busy;
    // Read through tmp_obj held as a folder, as it was written: never a file a link there leads to.
    QString text;
    try {
        // A negative descriptor means no file; QFile takes an opened descriptor and closes it
        // itself, so only the failed open closes it by hand.
        const int fd = tmp_obj::open()->openFile(TextCopyName);
        QFile file;
        if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            text = xmlview::decodeTextCopy(file.readAll());
        else if (fd >= 0)
            ::close(fd);
    } catch (const std::runtime_error&) {
        // The load told why the text could not be written there.
    }
    ui->Memo1->setTextCopy(text);
    // Set even when the read failed, so an empty page is not retried until the next load.
    m_textFilled = true;
}

void TF_XML_TreeView::rozwin_drzewoClick()
{
    if (onTextPage() || isLoading())
        return;
    resetSearch();
    BusyCursor busy;
    // Updates are off while every node expands, so the view repaints once at the end.
    ui->Drzewo->setUpdatesEnabled(false);
    ui->Drzewo->expandAll();
    ui->Drzewo->setUpdatesEnabled(true);
    // The two buttons act as a pair; the checked one decides how the next loaded file is shown.
    ui->rozwin_drzewo->setChecked(true);
    ui->zwin_drzewo->setChecked(false);
}

void TF_XML_TreeView::zwin_drzewoClick()
{
    if (onTextPage() || isLoading())
        return;
    resetSearch();
    BusyCursor busy;
    ui->Drzewo->collapseAll();
    ui->zwin_drzewo->setChecked(true);
    ui->rozwin_drzewo->setChecked(false);
}

void TF_XML_TreeView::resetSearch()
{
    // m_position 0 makes the next search ask for a phrase.
    m_phrase.clear();
    m_position = 0;
}

void TF_XML_TreeView::szukaj_XMLClick()
{
    if (isLoading())
        return;
    if (!tree() || tree()->isEmpty()) {
        resetSearch();
        return;
    }
    // After a hit at node 7 m_position is 8, and the next press searches from node 8 without
    // asking.
    if (m_position > 0) {
        searchFrom(m_position);
        return;
    }
    QString phrase;
    // A cancelled dialog or an empty phrase ends the search.
    if (!Dialogs::inputBox(this, QStringLiteral("Wpisz frazę..."),
                           QStringLiteral("Wpisz w polu szukaną frazę..."), phrase) ||
        phrase.isEmpty()) {
        resetSearch();
        return;
    }
    m_phrase = phrase;
    // On the text page every occurrence is marked at once; m_position stays 0, so the next press
    // asks for a phrase again.
    if (onTextPage() && QFileInfo::exists(textCopyPath())) {
        markInText();
        return;
    }
    searchFrom(0);
}

void TF_XML_TreeView::searchFrom(int from)
{
    const int node = xmlview::findNode(*tree(), m_phrase, from);
    // A negative result means no hit; the position is left as it was.
    if (node < 0)
        return;
    const QModelIndex index = m_model->indexOf(node);
    ui->Drzewo->setCurrentIndex(index);
    ui->Drzewo->scrollTo(index);
    ui->Drzewo->setFocus();
    m_position = node + 1;
}

// The text page shows the copy afresh with every occurrence of the phrase bold in the chosen colour.
void TF_XML_TreeView::markInText()
{
    BusyCursor busy;
    // Clearing the flag forces the copy to be read afresh, which drops the marks of an earlier
    // phrase before the new one is marked.
    m_textFilled = false;
    fillText();
    QTextCharFormat mark;
    mark.setForeground(ui->ColorBox1->currentData().value<QColor>());
    mark.setFontWeight(QFont::Bold);
    ui->Memo1->markPhrase(m_phrase, mark);
}

// --- save and print -----------------------------------------------------------------------------------

void TF_XML_TreeView::Zapisz_XMLClick()
{
    // The path is copied, since a successful tree save changes plik below.
    const QString shown = plik;
    if (shown.isEmpty() || isLoading())
        return;
    const bool treePage = !onTextPage();
    const QString extension = treePage ? QStringLiteral(".xml") : QStringLiteral(".txt");
    const QFileInfo info(shown);
    // The name proposed is in the file's folder: for "/d/a.b.xml" the tree page offers "a.b.xml",
    // the text page "a.b.txt", as completeBaseName keeps every suffix but the last.
    const QString proposed =
        info.dir().filePath(treePage ? info.fileName() : info.completeBaseName() + extension);
    const QString chosen = Dialogs::saveFileName(this, QStringLiteral("Zapisz jako..."), proposed,
                                                 treePage ? QStringLiteral("Plik XML (*.xml)")
                                                          : QStringLiteral("Plik TXT (*.txt)"));
    if (chosen.isEmpty())
        return;
    // "wynik" becomes "wynik.txt" on the text page, while "WYNIK.TXT" is kept as typed.
    const QString target = chosen.endsWith(extension, Qt::CaseInsensitive) ? chosen : chosen + extension;
    const QString source = treePage ? shown : textCopyPath();
    // Copying a file onto itself is skipped without a message.
    if (sameFile(source, target))
        return;
    // The file dialog itself asks about the name the user picked; a name we completed is asked here.
    if (target != chosen && QFileInfo::exists(target) &&
        Dialogs::messageBox(this, QMessageBox::Question, QStringLiteral("Zapisz jako..."),
                            QStringLiteral("Plik %1 już istnieje.\r\nCzy zastąpić go?").arg(target),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    QString error;
    bool ok;
    {
        BusyCursor busy;
        ok = file_write::copy(source, target, &error);
    }
    if (!ok) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
                            QStringLiteral("Nie można zapisać pliku %1: %2").arg(target, error));
        return;
    }
    // After the tree is saved the window shows the new file; saving the text copy leaves plik as
    // it was.
    if (treePage) {
        plik = target;
        setWindowTitle(QStringLiteral("Plik: ") + target);
    }
}

QString TF_XML_TreeView::printableText() const
{
    // The tree's own text, empty without a tree.
    return tree() ? tree()->text : QString();
}

void TF_XML_TreeView::drukuj_XMLClick()
{
    if (isLoading() || !tree() || tree()->isEmpty())
        return;
    QTextDocument doc;
    doc.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    doc.setPlainText(printableText());
    // The document title is the file's name without its folder.
    doc.setMetaInformation(QTextDocument::DocumentTitle, QFileInfo(plik).fileName());
    QString error;
    bool ok;
    {
        BusyCursor busy;
        // A PDF path set with setPdfOutput takes precedence over any printer.
        if (!m_pdfOutput.isEmpty())
            ok = imprimo::printToPdf(doc, m_pdfOutput, false, &error);
        else if (QPrinterInfo::defaultPrinter().isNull()) {
            ok = false;
            error = QStringLiteral("Brak domyślnej drukarki. Ustaw drukarkę domyślną w systemie.");
        } else {
            // printNow gets a callback that shows its informational texts in a message box under
            // the print caption.
            imprimo::Paper paper(doc);
            ok = imprimo::printNow(paper, false, &error, [this](const QString& text) {
                Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Drukuj..."), text);
            });
        }
    }
    // Every failure, including a missing default printer, is shown as a warning with the error
    // text.
    if (!ok)
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Drukuj..."), error);
}
