/*
 * Corrects the start and end dates of one board term. prepare stores the term id and fills the
 * date pickers, hiding the end date when the list's end text equals board::CurrentTermEnd.
 * ZmienClick writes the dates through BoardStore under a busy cursor. A database error is shown
 * and the dialog stays open; a success accepts, and the caller then reads from() and to() in the
 * list's date format. reject asks before discarding typing.
 */
#include "Frm_Zarzad_daty.h"

#include "BoardStore.h"
#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "Helpers.h"
#include "WorkingState.h"
#include "ui_Frm_Zarzad_daty.h"

#include <QDate>
#include <QKeyEvent>

namespace {

QDate dateOf(const QString& text)
{
    // The trimmed text goes through Konwertuj_date before parsing; text that is no date shows
    // today.
    const QDate date = QDate::fromString(Konwertuj_date(text.trimmed()), format::Date);
    return date.isValid() ? date : QDate::currentDate();
}

} // namespace

TF_Zarzad_daty::TF_Zarzad_daty(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_Zarzad_daty>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    connect(ui->Zmien, &QPushButton::clicked, this, &TF_Zarzad_daty::ZmienClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    m_typing = new unsaved_typing::Watch(this);
}

TF_Zarzad_daty::~TF_Zarzad_daty() = default;

void TF_Zarzad_daty::prepare(int idZarzad, const QString& from, const QString& to)
{
    id = idZarzad;
    ui->D_od->setDate(dateOf(from));
    // Only an exact match with the marker counts as the current term.
    const bool current = to == board::CurrentTermEnd;
    ui->d_do->setHidden(current);
    ui->et_do->setHidden(current);
    if (!current)
        ui->d_do->setDate(dateOf(to));
}

QString TF_Zarzad_daty::from() const
{
    return ui->D_od->date().toString(format::Date);
}

QString TF_Zarzad_daty::to() const
{
    // A hidden end date gives the marker back, so the list keeps showing the term as current.
    return ui->d_do->isHidden() ? board::CurrentTermEnd : ui->d_do->date().toString(format::Date);
}

void TF_Zarzad_daty::ZmienClick()
{
    // The current term is written with no end date at all, not with the marker text.
    const std::optional<QString> end = ui->d_do->isHidden() ? std::nullopt : std::optional<QString>(to());
    try {
        // The busy cursor lives inside the try, so it is gone before the catch shows its message.
        BusyCursor busy;
        BoardStore().changeDates(state().NIP_ID, id, from(), end);
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
                            QStringLiteral("Błąd zapisu!") + format::CRLF + describeDbError(e));
        return;
    }
    accept();
}

void TF_Zarzad_daty::reject()
{
    if (m_typing->typed() && !unsaved_typing::mayThrowAway())
        return;
    QDialog::reject();
}

void TF_Zarzad_daty::keyPressEvent(QKeyEvent* e)
{
    // Esc closes without writing; Enter does not press a button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
