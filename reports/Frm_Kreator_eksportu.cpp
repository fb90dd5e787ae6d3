/*
 * Exports chosen fields of a PageList's rows to a spreadsheet through a fixed-size wizard. The
 * stacked page picks the kind (members, equipment or actions), and that page's check boxes pick
 * the fields. Link labels tick or untick whole groups of boxes. The colour panels, shown only
 * while ch1 is ticked, pick a palette index kept in indeks as the band colour. EksportyujClick
 * checks that a field is ticked and that Jest_Excel is set, then builds an export_sheets::Request
 * from the positions of the ticked boxes. It writes a new file under the temporary path while the
 * progress bar follows, and opens the file; a failed write removes it. The event filter bolds a
 * link while the pointer is over it.
 */
#include "Frm_Kreator_eksportu.h"

#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Launcher.h"
#include "PageList.h"
#include "TmpObj.h"
#include "Widgets.h"
#include "Workbook.h"
#include "WorkingState.h"
#include "ui_Frm_Kreator_eksportu.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include <optional>

using export_sheets::Kind;

namespace {

// The band colours of the colour panels, as palette indexes.
const std::pair<const char*, int> ColourPanels[] = {
    {"p_ziel", 35}, {"p_szary", 15}, {"p_zolty", 6}, {"p_niebieski", 8}, {"p_czerwony", 3}};

// Links are always underlined and are bold only while hovered.
void linkLook(QLabel* link, bool hovered)
{
    QFont f = link->font();
    f.setUnderline(true);
    f.setBold(hovered);
    link->setFont(f);
}

} // namespace

TF_Kreator_eksportu::TF_Kreator_eksportu(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TF_Kreator_eksportu>())
{
    ui->setupUi(this);
    // The fixed-size hint together with setFixedSize keeps the wizard from being resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(848, 334);
    setAutoFillBackground(true);
    colours::setColour(this, QPalette::Window, colours::White);

    const QPixmap picture =
        QPixmap(QStringLiteral(":/pictures/logo.png")).scaledToWidth(80, Qt::SmoothTransformation);
    for (QLabel* image : {ui->Obraz_czlonek, ui->Obraz_sprzet, ui->Obraz_akcja})
        image->setPixmap(picture);
    for (QLabel* title : {ui->Panel_czlonek, ui->Panel_sprzet, ui->Panel_akcja}) {
        title->setAutoFillBackground(true);
        colours::setColour(title, QPalette::Window, colours::Grey);
        colours::setColour(title, QPalette::WindowText, colours::White);
        setBold(title, true);
        title->setMargin(4);
    }

    // A ticked field's caption is bold.
    for (Kind kind : {Kind::Members, Kind::Equipment, Kind::Actions}) {
        for (QCheckBox* box : boxes(kind)) {
            // Each box starts bold or plain according to its state from the form. The connection's
            // context is the box itself, so the connection goes away with the box.
            setBold(box, box->isChecked());
            connect(box, &QCheckBox::toggled, box, [box](bool on) { setBold(box, on); });
        }
    }

    // Each link maps to a group and whether it ticks (true) or unticks (false) that group; e.g.
    // zaz_wsz ticks every box in gr_cz and od_wsz clears them.
    m_links = {{ui->zaz_wsz, {ui->gr_cz, true}},     {ui->od_wsz, {ui->gr_cz, false}},
               {ui->Label1, {ui->gr_kontakt, true}}, {ui->Label2, {ui->gr_kontakt, false}},
               {ui->Label3, {ui->gr_sluzba, true}},  {ui->Label4, {ui->gr_sluzba, false}},
               {ui->Label6, {ui->gr_sp, true}},      {ui->Label5, {ui->gr_sp, false}},
               {ui->Label8, {ui->gr_ak, true}},      {ui->Label7, {ui->gr_ak, false}}};
    for (const auto& [link, target] : m_links) {
        colours::setColour(link, QPalette::WindowText, colours::Blue);
        linkLook(link, false);
        // Every group has its own pair: the group's title tells them apart when heard.
        link->setAccessibleName(link->text() + QLatin1Char(' ') + target.first->title().simplified());
        // The filter lets eventFilter see the pointer entering and leaving the link.
        link->installEventFilter(this);
        connect(link, &ClickLabel::clicked, this,
                [this, group = target.first, on = target.second] { tickGroup(group, on); });
    }

    for (QFrame* panel : colourPanels()) {
        panel->setAutoFillBackground(true);
        colours::setColour(panel, QPalette::Window,
                           QColor::fromRgb(Workbook::paletteColour(colourIndexOf(panel->objectName()))));
        panel->setLineWidth(2);
        // The panels stay hidden until ch1 is ticked.
        panel->hide();
        new ClickFilter(panel, [this, panel] { chooseColour(panel); });
    }
    // The first panel is chosen at the start, so indeks has a value before any click.
    chooseColour(ui->p_ziel);

    connect(ui->ch1, &QCheckBox::toggled, this, &TF_Kreator_eksportu::ch1Click);
    connect(ui->Eksportyuj, &QPushButton::clicked, this, &TF_Kreator_eksportu::EksportyujClick);
    connect(ui->Zamknij, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Kreator_eksportu::~TF_Kreator_eksportu() = default;

void TF_Kreator_eksportu::openFor(QWidget* owner, int page, const PageList* list)
{
    // A null or empty list only shows a message, and no wizard is created.
    if (!list || list->rowCount() == 0) {
        Dialogs::messageBox(owner, QMessageBox::Information, QStringLiteral("Brak danych..."),
                            QStringLiteral("Nie ma czego eksportować. Lista jest pusta"));
        return;
    }
    TF_Kreator_eksportu wizard(owner);
    wizard.prepare(page, list);
    if (const QScreen* screen = wizard.screen())
        wizard.move(screen->availableGeometry().center() - wizard.rect().center());
    wizard.exec();
}

void TF_Kreator_eksportu::prepare(int page, const PageList* list)
{
    // The page index is the kind, because currentKind casts it back, so the order of PC1's pages
    // must follow the Kind values.
    ui->PC1->setCurrentIndex(page);
    m_list = list;
}

Kind TF_Kreator_eksportu::currentKind() const
{
    return Kind(ui->PC1->currentIndex());
}

QList<QCheckBox*> TF_Kreator_eksportu::boxes(Kind kind) const
{
    QList<QCheckBox*> out;
    // Boxes are found by the object names in the field list and keep its order; a box's position
    // here is the field number sent in the request.
    for (const export_sheets::Field& f : export_sheets::fields(kind))
        out.append(findChild<QCheckBox*>(f.box));
    return out;
}

QList<QGroupBox*> TF_Kreator_eksportu::groupsOf(Kind kind) const
{
    switch (kind) {
    case Kind::Members:
        return {ui->gr_cz, ui->gr_kontakt, ui->gr_sluzba};
    case Kind::Equipment:
        return {ui->gr_sp};
    case Kind::Actions:
        break;
    }
    // Actions, and any value not listed, use gr_ak; members have three groups.
    return {ui->gr_ak};
}

QList<QFrame*> TF_Kreator_eksportu::colourPanels() const
{
    return {ui->p_ziel, ui->p_szary, ui->p_zolty, ui->p_niebieski, ui->p_czerwony};
}

int TF_Kreator_eksportu::colourIndexOf(const QString& panel)
{
    // The panel's object name is looked up in ColourPanels; a name not found gives index 0.
    for (const auto& [name, index] : ColourPanels) {
        if (panel == QLatin1String(name))
            return index;
    }
    return 0;
}

bool TF_Kreator_eksportu::Zaznaczone_obj() const
{
    for (QGroupBox* group : groupsOf(currentKind())) {
        // findChildren searches the whole group, and the first ticked box ends the search with
        // true.
        for (const QCheckBox* box : group->findChildren<QCheckBox*>()) {
            if (box->isChecked())
                return true;
        }
    }
    return false;
}

void TF_Kreator_eksportu::tickGroup(QGroupBox* group, bool on)
{
    BusyCursor busy;
    // Each setChecked that changes a box emits toggled, which also bolds or unbolds its caption.
    for (QCheckBox* box : group->findChildren<QCheckBox*>())
        box->setChecked(on);
}

void TF_Kreator_eksportu::ch1Click()
{
    for (QFrame* panel : colourPanels())
        panel->setVisible(ui->ch1->isChecked());
}

void TF_Kreator_eksportu::chooseColour(QFrame* chosen)
{
    for (QFrame* panel : colourPanels())
        panel->setFrameStyle(panel == chosen ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    indeks = colourIndexOf(chosen->objectName());
}

void TF_Kreator_eksportu::EksportyujClick()
{
    // The cursor is held in an optional so it can be dropped before each message box.
    std::optional<BusyCursor> busy(std::in_place);
    if (!Zaznaczone_obj()) {
        busy.reset();
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Nie zaznaczono elementów"),
                            QStringLiteral("Nie zaznaczono żadnych elementów do eksportu"));
        return;
    }
    // A Jest_Excel of 0 stops the export before anything is written.
    if (state().Jest_Excel == 0) {
        busy.reset();
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Brak aplikacji..."),
                            QStringLiteral("Nie możesz eksportować danych!\r\n"
                                           "Nie masz zainstalowanej aplikacji Microsoft Excel"));
        return;
    }
    // openFor gives the wizard a list only after checking it, so this return is silent.
    if (!m_list)
        return;

    export_sheets::Request request;
    request.kind = currentKind();
    const QList<QCheckBox*> fieldBoxes = boxes(request.kind);
    // Ticking the first and third boxes, for example, gives fields {0, 2}.
    for (int i = 0; i < fieldBoxes.size(); ++i) {
        if (fieldBoxes.at(i)->isChecked())
            request.fields.append(i);
    }
    // Without ch1 the band is 0; with it, the chosen panel's palette index is used.
    request.band = ui->ch1->isChecked() ? indeks : 0;
    request.unitName = state().accountCaption;
    request.nip = state().NIP_ID;

    const export_sheets::ListRows rows = export_sheets::ListRows::of(m_list);
    QString path;
    QString failure;
    try {
        // path stays empty if newFile throws, which the removal below checks.
        path = export_sheets::newFile(tmp_obj::path(), request.kind);
        ui->Pasek->setRange(0, rows.count);
        ui->Pasek->setValue(0);
        // The callback moves the bar to each row written, within the range 0..rows.count.
        export_sheets::write(path, request, rows, [this](int row) { ui->Pasek->setValue(row); });
    } catch (const DbError& e) {
        failure = describeDbError(e);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    ui->Pasek->setValue(0);
    busy.reset();
    if (!failure.isEmpty()) {
        // A half-written file is no export; the name goes back.
        if (!path.isEmpty())
            Documents::removeFile(QFileInfo(path).fileName());
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd eksportu..."), failure);
        return;
    }
    // Only files that were written in full are recorded.
    m_files.append(path);
    // If opening fails, the file stays written and its path is shown.
    if (!Launcher::openFile(path))
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Brak aplikacji..."),
                            QStringLiteral("Nie można otworzyć zapisanego pliku:\r\n") + path);
}

void TF_Kreator_eksportu::keyPressEvent(QKeyEvent* e)
{
    // Escape closes the wizard like Zamknij; other keys go to QDialog.
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TF_Kreator_eksportu::eventFilter(QObject* watched, QEvent* e)
{
    // Only the watched link changes: bold on Enter, plain on Leave.
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
        for (const auto& link : m_links) {
            if (link.first == watched)
                linkLook(link.first, e->type() == QEvent::Enter);
        }
    }
    // The event is passed on to QDialog, so it is not consumed here.
    return QDialog::eventFilter(watched, e);
}
