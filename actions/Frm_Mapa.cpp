/*
 * Shows action addresses as markers on a map page that the program writes itself, and drives that
 * page only by script calls. Every call enters a queue of passes through runPass. runNext sends
 * one call at a time, and only after the page has loaded, so calls asked for earlier wait. Each
 * call is wrapped by guarded, so the page answers either an empty string or an error text. After
 * the window shows, Timer1 maximizes it, places the markers, hides the info panel once the markers
 * are placed, and turns traffic on.
 */
#include "Frm_Mapa.h"

#include "Dialogs.h"
#include "Format.h"
#include "MapPage.h"
#include "Pace.h"
#include "WebView.h"
#include "Widgets.h"
#include "ui_Frm_Mapa.h"

#include <QPointer>
#include <QShowEvent>
#include <QStyle>

namespace {

const QString Caption = QStringLiteral("Mapa akcji - wyjazdów");

// The call inside a function that answers "" when it went through, else the error's text.
QString guarded(const QString& call)
{
    // For example, "TrafficOn()" becomes a function that runs it and returns ""; a throw returns
    // the error's message, else the error itself as text, else "Error".
    return QStringLiteral("(function () { try { ") + call +
           QStringLiteral(
               "; return \"\"; } catch (e) { return String((e && e.message) || e) || \"Error\"; } })()");
}

} // namespace

TF_Mapa::TF_Mapa(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TF_Mapa>())
{
    ui->setupUi(this);
    // Captions and style names come in the same order, so one index selects the matching entry in
    // both combos.
    ui->cmb_style->addItems(map_page::styleCaptions());
    ui->ComboBoxSkins->addItems(map_page::styleNames());
    ui->cmb_style->setCurrentIndex(map_page::DefaultStyle);
    ui->ComboBoxSkins->setCurrentIndex(map_page::DefaultStyle);
    setBold(ui->CheckBoxStreeView, true);

    ui->Panel->setBackgroundRole(QPalette::ToolTipBase);
    ui->Panel_ikona->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));

    // When this is null the load handler below is never set, so m_loaded stays false and runNext
    // never sends a call.
    WebBrowser1 = web_view::addTo(ui->obszar_mapy, QStringLiteral("WebBrowser1"), QStringLiteral("Mapa"));
    ui->Panel->raise();

    Timer1.setSingleShot(true);
    Timer1.setInterval(pace::ms(1000));
    connect(&Timer1, &QTimer::timeout, this, &TF_Mapa::Timer1Timer);
    connect(ui->Pokaz, &QPushButton::clicked, this, &TF_Mapa::PokazClick);
    connect(ui->cmb_style, &QComboBox::currentIndexChanged, this, &TF_Mapa::cmb_styleChange);
    // A tick set by the program runs the handler as a click does.
    connect(ui->CheckBoxTraffic, &QCheckBox::toggled, this, &TF_Mapa::CheckBoxTrafficClick);
    connect(ui->CheckBoxBicycling, &QCheckBox::toggled, this, &TF_Mapa::CheckBoxBicyclingClick);
    connect(ui->CheckBoxStreeView, &QCheckBox::toggled, this, &TF_Mapa::CheckBoxStreeViewClick);

    if (!WebBrowser1)
        return;
    // The page's alerts (an address the service cannot find) go through the program's message boxes.
    WebBrowser1->onAlert([this](const QString& message) {
        Dialogs::messageBox(this, QMessageBox::Warning, Caption, message);
    });
    WebBrowser1->onLoadFinished([this](bool) {
        m_loaded = true;
        runNext();
    });
    // The page is loaded before the caller fills the address list; it is same-origin with the map
    // service's script.
    const QUrl api = map_page::apiScriptUrl();
    // Only the scheme and host of the script's address stay; the trailing slash makes them a base
    // URL for the page. An empty origin gives no base.
    const QUrl origin = api.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    WebBrowser1->setHtml(map_page::pageText(api), origin.isEmpty() ? QUrl() : QUrl(origin.toString() + "/"));
}

TF_Mapa::~TF_Mapa() = default;

void TF_Mapa::open(QWidget* owner, const QStringList& lines)
{
    // A stack object: exec blocks until the user closes the window, which is then destroyed here.
    TF_Mapa map(owner);
    map.ui->memoAddress->clear();
    map.ui->memoAddress->addItems(lines);
    map.exec();
}

void TF_Mapa::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormActivate();
}

void TF_Mapa::FormActivate()
{
    // The panel lies across the middle of the window, 60 pixels narrower than it, while Timer1
    // waits its second.
    ui->Panel->setGeometry(20, height() / 2, width() - 60, ui->Panel->sizeHint().height());
    ui->Panel->show();
    ui->Panel->raise();
    Timer1.start();
}

void TF_Mapa::Timer1Timer()
{
    Timer1.stop();
    setWindowState(windowState() | Qt::WindowMaximized);
    PokazClick();
    // This goes through the toggled signal to CheckBoxTrafficClick; a box already ticked sends no
    // signal and so no call.
    ui->CheckBoxTraffic->setChecked(true);
}

void TF_Mapa::PokazClick()
{
    QStringList calls;
    // One codeAddress call per address line, all in one pass: the panel hides only after the last
    // call. A rejected call drops the pass, and the panel stays.
    for (int i = 0; i < ui->memoAddress->count(); ++i)
        calls << map_page::call(QStringLiteral("codeAddress"),
                                map_page::markerAddress(ui->memoAddress->item(i)->text()));
    // The callback runs later, after the page answers, so it checks that the panel still exists.
    QPointer<QWidget> panel = ui->Panel;
    runPass(calls, [panel] {
        if (panel)
            panel->hide();
    });
}

void TF_Mapa::cmb_styleChange()
{
    // Keeps ComboBoxSkins in step; its text is the style name handed to SetMapSkin.
    ui->ComboBoxSkins->setCurrentIndex(ui->cmb_style->currentIndex());
    runPass({map_page::call(QStringLiteral("SetMapSkin"), ui->ComboBoxSkins->currentText())});
}

void TF_Mapa::layerClick(QWidget* box, bool on, const QString& onCall, const QString& offCall)
{
    setBold(box, on);
    runPass({on ? onCall : offCall});
}

void TF_Mapa::CheckBoxTrafficClick()
{
    layerClick(ui->CheckBoxTraffic, ui->CheckBoxTraffic->isChecked(), QStringLiteral("TrafficOn()"),
               QStringLiteral("TrafficOff()"));
}

void TF_Mapa::CheckBoxBicyclingClick()
{
    layerClick(ui->CheckBoxBicycling, ui->CheckBoxBicycling->isChecked(), QStringLiteral("BicyclingOn()"),
               QStringLiteral("BicyclingOff()"));
}

void TF_Mapa::CheckBoxStreeViewClick()
{
    layerClick(ui->CheckBoxStreeView, ui->CheckBoxStreeView->isChecked(), QStringLiteral("StreetViewOn()"),
               QStringLiteral("StreetViewOff()"));
}

void TF_Mapa::runPass(const QStringList& scripts, std::function<void()> done)
{
    // Queued behind earlier passes; runNext returns at once while a call is out or the page has
    // not loaded.
    m_passes.append({scripts, std::move(done)});
    runNext();
}

void TF_Mapa::runNext()
{
    if (!m_loaded || m_waiting)
        return;
    // Passes with no calls left are finished in order and their `done` runs; runPass({}, f), for
    // example, runs f as soon as the page is loaded and idle.
    while (!m_passes.isEmpty() && m_passes.first().scripts.isEmpty()) {
        const std::function<void()> done = m_passes.takeFirst().done;
        if (done)
            done();
    }
    if (m_passes.isEmpty()) {
        emit becameIdle();
        return;
    }
    // Set before sending, so a runPass made while the answer is pending only queues its calls.
    m_waiting = true;
    // The call leaves its pass before it is sent, so a pass is empty exactly when all its calls
    // have been answered.
    const QString script = guarded(m_passes.first().scripts.takeFirst());
    QPointer<TF_Mapa> self(this);
    WebBrowser1->runJavaScript(script, [self](const QVariant& answer) {
        if (!self)
            return;
        self->m_waiting = false;
        // No answer at all: the page is gone, so the call could not run.
        const QString error =
            answer.typeId() == QMetaType::QString ? answer.toString() : QStringLiteral("Brak strony mapy");
        if (!error.isEmpty()) {
            // The whole failed pass is dropped, so its `done` never runs. The message box runs its
            // own event loop, during which the window can be destroyed, hence the second check.
            self->m_passes.removeFirst();
            Dialogs::unexpectedError(error, QStringLiteral("Błąd..."));
            if (!self)
                return;
        }
        self->runNext();
    });
}
