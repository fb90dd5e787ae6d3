/*
 * Shows an about box with three link labels and a hidden producer view. An event filter paints the
 * link under the mouse red and the others blue, and a click opens the link's text as a URL.
 * Double-clicking et_dysk asks for the producer password and checks it against the hash stored in
 * the ini. A correct password reveals the producer menu entry, the unit id and Wyloguj; Wyloguj
 * hides them again. The entry's visibility outlives the dialog and decides whether Wyloguj shows
 * on the next opening.
 */
#include "Frm_about.h"

#include "Dialogs.h"
#include "Ini.h"
#include "Launcher.h"
#include "Passwords.h"
#include "ui_Frm_about.h"

#include <QAction>
#include <QKeyEvent>
#include <QUrl>

TF_about::TF_about(QWidget* parent, const QString& nipId, QAction* producerEntry)
    : QDialog(parent), ui(std::make_unique<Ui::TF_about>()), m_producerEntry(producerEntry)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->Image_about->setPixmap(QPixmap(QStringLiteral(":/pictures/logo.png")));
    ui->logo_dystrybucja->setPixmap(QPixmap(QStringLiteral(":/pictures/logo_maly.png")));
    ui->logo_producent->setPixmap(QPixmap(QStringLiteral(":/pictures/logo_maly.png")));
    ui->NIP_ID->setText(nipId);
    ui->NIP_ID->hide(); // the active unit's id shows only in the producer view

    // Only these three labels count as links; the first paint makes all of them blue.
    m_links = {ui->link_www, ui->link_mail, ui->link_producent};
    for (QLabel* link : m_links)
        link->installEventFilter(this);
    // The non-link widgets are watched as well, so moving onto them repaints every link blue.
    for (QWidget* w : QList<QWidget*>{
             this, ui->GroupBox_dystrybucja, ui->GroupBox_producent, ui->logo_dystrybucja, ui->logo_producent,
             ui->dystr_nazwa, ui->dystr_opis, ui->prod_nazwa, ui->et_dysk, ui->NIP_ID, ui->Image_about})
        w->installEventFilter(this);
    paintLinks(nullptr);

    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Wyloguj, &QPushButton::clicked, this, &TF_about::WylogujClick);
}

TF_about::~TF_about() = default;

QString TF_about::versionLine() const
{
    return ui->wwww->text();
}

QString TF_about::buildLine() const
{
    return ui->Label2->text();
}

// Strips "(Build)" and "Kompilacja : " and then parses the rest; for example, "Kompilacja : 1234
// (Build)" gives 1234. Text that does not parse gives 0.
int TF_about::buildNumber(const QString& buildLine)
{
    QString s = buildLine;
    s.remove(QStringLiteral("(Build)"));
    s.remove(QStringLiteral("Kompilacja : "));
    return s.trimmed().toInt();
}

bool TF_about::producerOn() const
{
    return m_producerEntry && m_producerEntry->isVisible();
}

void TF_about::showEvent(QShowEvent* e)
{
    ui->Wyloguj->setVisible(producerOn());
    QDialog::showEvent(e);
}

void TF_about::et_dyskDblClick()
{
    QString answer;
    // A cancelled dialog or an empty answer returns silently without any message.
    if (!Dialogs::inputBox(this, QStringLiteral("Hasło Producenta..."),
                           QStringLiteral("Wpisz w polu hasło Producenta"), answer, true) ||
        answer.isEmpty())
        return;
    const QString hash = iniValue(QStringLiteral("Producent/Haslo")).toString();
    if (passwords::verify(hash, answer)) {
        if (m_producerEntry)
            m_producerEntry->setVisible(true);
        ui->NIP_ID->setVisible(true);
        ui->Wyloguj->setVisible(true);
        return;
    }
    Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błędne hasło"),
                        QStringLiteral("Błędne hasło Producenta"));
}

void TF_about::WylogujClick()
{
    if (m_producerEntry)
        m_producerEntry->setVisible(false);
    ui->NIP_ID->setVisible(false);
    ui->Wyloguj->setVisible(false);
}

// Hides the unit id on every close, while the producer entry keeps its state; showEvent restores
// only Wyloguj.
void TF_about::done(int r)
{
    ui->NIP_ID->setVisible(false);
    QDialog::done(r);
}

// Escape accepts the dialog rather than rejecting it.
void TF_about::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_about::paintLinks(QLabel* hovered)
{
    for (QLabel* link : std::as_const(m_links))
        link->setStyleSheet(link == hovered
                                ? QStringLiteral("color: rgb(255,0,0); text-decoration: underline;")
                                : QStringLiteral("color: rgb(0,0,255); text-decoration: underline;"));
}

void TF_about::openLink(QLabel* link)
{
    // The mail label gets a mailto: prefix; the other labels are opened as given.
    if (link == ui->link_mail)
        Launcher::open(QUrl(QStringLiteral("mailto:") + link->text()));
    else
        Launcher::open(QUrl(link->text()));
}

bool TF_about::eventFilter(QObject* watched, QEvent* e)
{
    auto* label = qobject_cast<QLabel*>(watched);
    const bool isLink = label && m_links.contains(label);
    switch (e->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        paintLinks(isLink ? label : nullptr);
        break;
    // Each logo opens the link of its own group.
    case QEvent::MouseButtonRelease:
        if (isLink)
            openLink(label);
        else if (watched == ui->logo_dystrybucja)
            openLink(ui->link_www);
        else if (watched == ui->logo_producent)
            openLink(ui->link_producent);
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == ui->et_dysk) {
            et_dyskDblClick();
            // Returning true consumes the double-click so QDialog never sees it.
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}
