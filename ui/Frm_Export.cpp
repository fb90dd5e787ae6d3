/*
 * The export dialog over a ListTable: page 0 chooses saving or printing, page 1 chooses the
 * format, and page 2, reached by choosing entry 8 of the text format combo, picks one column. The
 * caption of Dalej tells the stages apart: until it reads "OK" a press slides the next page in;
 * then it exports the chosen format or column. Each export writes a fixed file name in tmp_obj
 * through TExportuj_Liste inside run(), which turns exceptions into an error box and sets m_busy
 * so that the buttons and Escape are ignored while it works.
 */
#include "Frm_Export.h"

#include "Pace.h"
#include "Printers.h"

#include "Announcement.h"
#include "BusyCursor.h"
#include "Dialogs.h"
#include "FileWrite.h"
#include "ListExport.h"
#include "ProgramFolder.h"
#include "TmpObj.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_Frm_Export.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>
#include <QThread>

#include <exception>
#include <stdexcept>

namespace {

// A file of the export in tmp_obj. Throws the refusal when tmp_obj is a link, or when something other
// than a regular file stands at the name: the export would go to a file outside the program folder.
QString tmpObj(const QString& name)
{
    // The folder is opened before the path is built from it.
    tmp_obj::open();
    const QString path = tmp_obj::path() + QLatin1Char('/') + name;
    const QString refusal = file_write::refusalOfFixedName(path);
    // A non-empty refusal means the name is not accepted; run() shows its text as the error.
    if (!refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
    return path;
}

// Dalej's caption doubles as state: while it is not this text, the press only moves on a page.
const QString OkCaption = QStringLiteral("OK");
constexpr int SlidePauseMs = 20;
constexpr int SlideStep = 50;
// The text format combo's index 8 leads to the column page in cmb_formatChange.
constexpr int SeparatorCount = 8; // the item after them is "Wybierz kolumnę..."

// A file that no program of the desktop opened is where the user must look for it; one written under
// a new name, since an office program still shows the earlier file, is named with the reason. One that
// a program opens is told to screen readers, once the window that stays is active again: the program
// showing it may take a while, and whoever does not see its title bar hears where the file is.
void tellWhereSaved(QWidget* owner, const TExportuj_Liste& engine, QWidget* staying)
{
    // An empty saved path means no file was written, and nothing is told.
    if (engine.savedFile().isEmpty())
        return;
    // A non-empty held file means the export went to a new name; the box names both files and ends
    // the function.
    if (!engine.heldFile().isEmpty()) {
        Dialogs::messageBox(owner, QMessageBox::Information, QStringLiteral("Eksport danych..."),
                            QStringLiteral("Plik %1 jest otwarty w programie biurowym, więc nie został "
                                           "zastąpiony. Lista została zapisana w nowym pliku:\r\n")
                                    .arg(QFileInfo(engine.heldFile()).fileName()) +
                                QDir::toNativeSeparators(engine.savedFile()) +
                                QStringLiteral("\r\nJeśli program biurowy już go nie pokazuje (został "
                                               "zamknięty nieprawidłowo), jego pozostawioną blokadę usunie "
                                               "polecenie \"Oczyść tymczasowe pliki\"."));
        return;
    }
    const QString where =
        QStringLiteral("Lista została zapisana w pliku:\r\n") + QDir::toNativeSeparators(engine.savedFile());
    if (engine.opened())
        accessible::sayOnReturn(staying, QString(where).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    else
        Dialogs::messageBox(owner, QMessageBox::Information, QStringLiteral("Eksport danych..."), where);
}

} // namespace

TAnimacja::TAnimacja(int pause, int limit, int step) : m_limit(limit), m_pause(pause), m_step(step) {}

void TAnimacja::Dodaj_kontrolke(QWidget* control)
{
    m_controls.append(control);
}

void TAnimacja::Animuj()
{
    // With no controls the loop below would never end, since only a control's state ends it.
    if (m_controls.isEmpty())
        return;
    // Each pass moves every control by m_step, repaints its parent at once and sleeps; the loop
    // ends when a control is gone or has reached m_limit. From x = 8 with limit 480 and step 50,
    // it takes 10 moves.
    for (;;) {
        for (const QPointer<QWidget>& control : std::as_const(m_controls)) {
            if (!control || control->x() >= m_limit)
                return;
            control->move(control->x() + m_step, control->y());
            if (QWidget* parent = control->parentWidget())
                parent->repaint();
            QThread::msleep(ulong(pace::ms(m_pause)));
        }
    }
}

TF_Export::TF_Export(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TF_Export>())
{
    ui->setupUi(this);
    // The fixed width is also the slide limit: slideAway uses width(), so controls slide to x ≥
    // 480.
    setFixedSize(480, 263);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    tmp_obj::make();
    // The Word and Excel options are enabled only when the working state's flag equals 1.
    ui->r_word_ex->setEnabled(state().Jest_Word == 1);
    ui->r_excel_ex->setEnabled(state().Jest_Excel == 1);
    ui->Pc1->setCurrentIndex(0);

    const auto pixmap = [this](QStyle::StandardPixmap which) {
        return style()->standardIcon(which).pixmap(24);
    };
    ui->img_zapisz->setPixmap(pixmap(QStyle::SP_DialogSaveButton));
    ui->img_druk->setPixmap(pixmap(QStyle::SP_FileDialogContentsView));
    ui->img_html_ex->setPixmap(pixmap(QStyle::SP_FileIcon));
    ui->img_xml_ex->setPixmap(pixmap(QStyle::SP_FileDialogDetailedView));
    ui->img_txt_ex->setPixmap(pixmap(QStyle::SP_FileDialogListView));
    ui->img_word_ex->setPixmap(pixmap(QStyle::SP_FileDialogInfoView));
    ui->img_excel_ex->setPixmap(pixmap(QStyle::SP_FileDialogNewFolder));

    connect(ui->r_export, &QRadioButton::clicked, this, &TF_Export::r_exportClick);
    connect(ui->r_drukuj, &QRadioButton::clicked, this, &TF_Export::r_drukujClick);
    for (QRadioButton* format : {ui->r_html_ex, ui->r_xml_ex, ui->r_txt_ex, ui->r_word_ex, ui->r_excel_ex})
        connect(format, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                chooseFormat();
        });
    // The two colour boxes mirror each other; setChecked does not emit clicked, so the mirroring
    // does not bounce back.
    connect(ui->czy_kolorowac, &QCheckBox::clicked, this,
            [this] { ui->czy_kolorowac2->setChecked(ui->czy_kolorowac->isChecked()); });
    connect(ui->czy_kolorowac2, &QCheckBox::clicked, this,
            [this] { ui->czy_kolorowac->setChecked(ui->czy_kolorowac2->isChecked()); });
    // chooseFormat's reset to index 0 also fires this signal, which returns at once for index 0.
    connect(ui->cmb_format, &QComboBox::currentIndexChanged, this, &TF_Export::cmb_formatChange);
    connect(ui->Dalej_export, &QPushButton::clicked, this, &TF_Export::Dalej_exportClick);
    connect(ui->Lista_kolumn, &QListWidget::itemDoubleClicked, this, &TF_Export::Dalej_exportClick);
    connect(ui->Cofnij_export, &QPushButton::clicked, this, &TF_Export::Cofnij_exportClick);
    connect(ui->Drukuj_export, &QPushButton::clicked, this, &TF_Export::SpeedButton1Click);
    connect(ui->Anuluj, &QPushButton::clicked, this, &QDialog::reject);
    // A page that comes into view takes the focus, so that a screen reader tells what it asks.
    connect(ui->Pc1, &QStackedWidget::currentChanged, this,
            [this] { focusFirstIn(ui->Pc1->currentWidget()); });

    // Sets the fonts, icons and visible buttons for the starting radio and format.
    r_exportClick();
    chooseFormat();
}

TF_Export::~TF_Export() = default;

void TF_Export::setHeader(const QString& header)
{
    ui->naglowek->setText(header);
}

void TF_Export::setList(const ListTable& list)
{
    m_list = list;
}

void TF_Export::showFor(QWidget* owner, const ListTable& list, const QString& header)
{
    // The dialog lives on the stack and runs modally; nothing is returned.
    TF_Export dialog(owner);
    dialog.setHeader(header);
    dialog.setList(list);
    dialog.exec();
}

void TF_Export::exportList(QWidget* owner, const ListTable& list, const QString& header)
{
    // An empty list gets a message instead of the dialog.
    if (list.isEmpty()) {
        Dialogs::messageBox(owner, QMessageBox::Information, QStringLiteral("Brak danych..."),
                            QStringLiteral("Nie ma czego drukować - eksportować. Lista jest pusta"));
        return;
    }
    showFor(owner, list, header);
}

void TF_Export::r_exportClick()
{
    ui->img_zapisz->show();
    ui->img_druk->hide();
    ui->Dalej_export->show();
    ui->Drukuj_export->hide();
    for (QRadioButton* r : {ui->r_export, ui->r_drukuj}) {
        QFont f = r->font();
        f.setBold(true);
        // Both radios are bold; only the checked one is underlined.
        f.setUnderline(r->isChecked());
        r->setFont(f);
    }
}

void TF_Export::r_drukujClick()
{
    ui->img_zapisz->hide();
    ui->img_druk->show();
    ui->Dalej_export->hide();
    ui->Drukuj_export->show();
    for (QRadioButton* r : {ui->r_export, ui->r_drukuj}) {
        QFont f = r->font();
        f.setBold(true);
        f.setUnderline(r->isChecked());
        r->setFont(f);
    }
}

void TF_Export::chooseFormat()
{
    const bool xml = ui->r_xml_ex->isChecked();
    const bool txt = ui->r_txt_ex->isChecked();
    ui->czy_kolorowac->setVisible(!xml && !txt);
    ui->et_format->setVisible(txt);
    ui->cmb_format->setVisible(txt);
    // Choosing TXT again always starts from the first separator entry.
    if (txt)
        ui->cmb_format->setCurrentIndex(0);

    const QList<std::pair<QRadioButton*, QLabel*>> formats{{ui->r_html_ex, ui->img_html_ex},
                                                           {ui->r_xml_ex, ui->img_xml_ex},
                                                           {ui->r_txt_ex, ui->img_txt_ex},
                                                           {ui->r_word_ex, ui->img_word_ex},
                                                           {ui->r_excel_ex, ui->img_excel_ex}};
    for (const auto& [radio, icon] : formats) {
        const bool chosen = radio->isChecked();
        // The chosen icon grows to 22, or 24 for TXT; the others shrink to 18.
        const int size = chosen ? (radio == ui->r_txt_ex ? 24 : 22) : 18;
        icon->resize(size, size);
        QFont f = radio->font();
        f.setBold(true);
        f.setUnderline(chosen);
        radio->setFont(f);
    }
}

void TF_Export::slideAway(QWidget* control, int left)
{
    try {
        TAnimacja slide(SlidePauseMs, width(), SlideStep);
        slide.Dodaj_kontrolke(control);
        // The control slides to the right edge of the dialog; any exception is shown and the
        // control is still put back.
        slide.Animuj();
    } catch (const std::exception& e) {
        Dialogs::messageBox(this, QMessageBox::NoIcon, windowTitle(), QString::fromUtf8(e.what()));
    }
    // Returned to x = left, so the same widget is in place when its page is shown again.
    control->move(left, control->y());
}

void TF_Export::Dalej_exportClick()
{
    // A press while run() is working is ignored.
    if (m_busy)
        return;
    if (ui->Dalej_export->text() != OkCaption) {
        BusyCursor busy;
        slideAway(ui->Grupa5, 0);
        ui->Pc1->setCurrentIndex(1);
        // The caption is kept for Cofnij to put back.
        m_nextCaption = ui->Dalej_export->text();
        ui->Dalej_export->setText(OkCaption);
        ui->Cofnij_export->show();
        return;
    }
    // On the column page OK exports the chosen column; elsewhere it exports the chosen format.
    if (ui->Pc1->currentIndex() == 2)
        exportColumn();
    else
        exportChosenFormat();
}

void TF_Export::Cofnij_exportClick()
{
    if (m_busy)
        return;
    // The caption goes back whichever page Cofnij leaves.
    ui->Dalej_export->setText(m_nextCaption);
    if (ui->Pc1->currentIndex() == 2) {
        // The list's geometry is saved because the slide moves it to x = 0; it is restored before
        // the list is shown again.
        const QRect full = ui->Lista_kolumn->geometry();
        slideAway(ui->Lista_kolumn, 0);
        ui->Lista_kolumn->setGeometry(full);
        ui->Pc1->setCurrentIndex(1);
        // Without the reset, choosing entry 8 again would not change the index and would not reach
        // the column page.
        ui->cmb_format->setCurrentIndex(0);
        return;
    }
    slideAway(ui->Grupa7, 8);
    ui->Pc1->setCurrentIndex(0);
    ui->Cofnij_export->hide();
}

void TF_Export::cmb_formatChange()
{
    // Only the entry at SeparatorCount opens the column page; other entries just stay chosen for
    // the TXT export.
    if (ui->cmb_format->currentIndex() != SeparatorCount)
        return;
    ui->Lista_kolumn->clear();
    // Column 0 is skipped, so list row r stands for column r + 1, which is why exportColumn passes
    // chosen + 1.
    for (int c = 1; c < m_list.columns.size(); ++c)
        ui->Lista_kolumn->addItem(m_list.columns.at(c).caption);
    slideAway(ui->Grupa7, 8);
    ui->Pc1->setCurrentIndex(2);
}

void TF_Export::keyPressEvent(QKeyEvent* event)
{
    // Escape goes back one page; only on page 0 does it close the dialog.
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (m_busy)
        return;
    switch (ui->Pc1->currentIndex()) {
    case 2:
        ui->Pc1->setCurrentIndex(1);
        break;
    case 1:
        ui->Pc1->setCurrentIndex(0);
        break;
    default:
        reject();
        break;
    }
}

bool TF_Export::run(const std::function<void()>& work)
{
    // m_busy stays set for the whole work, message boxes shown inside it included, so the handlers
    // that test it ignore presses meanwhile.
    m_busy = true;
    bool done = false;
    try {
        work();
        done = true;
    } catch (const std::exception& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd..."),
                            QString::fromUtf8(e.what()));
    }
    m_busy = false;
    return done;
}

void TF_Export::exportChosenFormat()
{
    struct Target
    {
        QString file;
        QString format;
        QString header;
    };
    Target target;
    if (ui->r_html_ex->isChecked())
        target = {QStringLiteral("report.htm"), QStringLiteral("HTML"), ui->naglowek->text()};
    else if (ui->r_word_ex->isChecked())
        target = {QStringLiteral("report.odt"), QStringLiteral("DOC"), ui->naglowek->text()};
    else if (ui->r_excel_ex->isChecked())
        target = {QStringLiteral("report.xlsx"), QStringLiteral("XLS"), ui->naglowek->text()};
    else if (ui->r_xml_ex->isChecked())
        target = {QStringLiteral("report.xml"), QStringLiteral("XML"), QStringLiteral("Sample")};
    else if (ui->r_txt_ex->isChecked())
        target = {QStringLiteral("report.txt"), QStringLiteral("TXT"),
                  ui->naglowek->text() + QLatin1Char('^') + ui->cmb_format->currentText()};
    else
        return;

    const bool done = run([&] {
        // An earlier file of the name goes only when the new one takes its place.
        TExportuj_Liste engine(m_list, QStringLiteral("open"), tmpObj(target.file), target.format,
                               target.header, ui->czy_kolorowac->isChecked() ? 1 : 0);
        engine.Eksportuj();
        // The dialog closes; the window it was opened over stays.
        tellWhereSaved(this, engine, parentWidget() ? parentWidget() : this);
    });
    // Only a finished export closes the dialog; after an error it stays open for another try.
    if (done)
        accept();
}

void TF_Export::exportColumn()
{
    const int chosen = ui->Lista_kolumn->currentRow();
    // A current row that is not selected counts as no choice.
    if (chosen < 0 || !ui->Lista_kolumn->currentItem()->isSelected())
        return;
    const QString caption = ui->Lista_kolumn->currentItem()->text();
    run([&] {
        TExportuj_Liste engine(m_list, QStringLiteral("open"), tmpObj(QStringLiteral("report.txt")),
                               QStringLiteral("HTML"), caption, ui->czy_kolorowac->isChecked() ? 1 : 0);
        // List row 0 is table column 1, so chosen + 1 picks the matching column.
        engine.Eksport_Kolumny(chosen + 1);
        tellWhereSaved(this, engine, this);
    });
}

void TF_Export::SpeedButton1Click()
{
    if (m_busy)
        return;
    // Without an installed printer the user is told and nothing is written.
    if (!printers::installed()) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Brak drukarki..."),
                            QStringLiteral("Nie można wydrukować. nie masz zainstalowanej żadnej drukarki"));
        return;
    }
    // Printing leaves the dialog open, whether it succeeds or fails.
    run([&] {
        TExportuj_Liste engine(m_list, QStringLiteral("print"), tmpObj(QStringLiteral("report.htm")),
                               QStringLiteral("HTML"), ui->naglowek->text(),
                               ui->czy_kolorowac->isChecked() ? 1 : 0);
        engine.Eksportuj();
    });
}
