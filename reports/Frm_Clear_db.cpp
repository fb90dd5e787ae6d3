/*
 * Deletes the ticked kinds of records of one data year of the active unit in a modal form. It also
 * holds the shared runner that this form and the years dialog use to carry out a deletion with a
 * progress bar. The six check boxes map by position onto six year_data kinds, and chosenKinds
 * folds the ticked ones into a flag set. GenerujClick passes that set, with the chosen year, to
 * year_data::clearYear through runDeletion. runDeletion disables the calling form while it works,
 * feeds the progress callback into the bar, and turns a DbError into a message and a false result.
 */
#include "Frm_Clear_db.h"

#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "Rights.h"
#include "WorkingState.h"
#include "ui_Frm_Clear_db.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QStyle>

#include <algorithm>
#include <optional>

TF_Clear_db::TF_Clear_db(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TF_Clear_db>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The warning keeps its three lines.
    ui->Memo1->setLineWrapMode(QTextEdit::NoWrap);
    ui->Memo1->setAlignment(Qt::AlignCenter);
    // The warning begins with its first words: a screen reader reads the line the caret is on.
    const QStringList warning{QStringLiteral("UWAGA!"),
                              QStringLiteral("Operacja czyszczenia archiwalnych - starych niepotrzebnych"),
                              QStringLiteral("danych w bazie jest nieodwracalna")};
    ui->Memo1->setPlainText(warning.join(QLatin1Char('\n')));
    // Read whole with the field, not only its line under the caret.
    ui->Memo1->setAccessibleDescription(warning.join(QLatin1Char(' ')));
    // setAlignment acts on the paragraphs under the cursor, so everything is selected first to
    // centre all three lines; moving to the start then drops the selection.
    ui->Memo1->selectAll();
    ui->Memo1->setAlignment(Qt::AlignCenter);
    ui->Memo1->moveCursor(QTextCursor::Start);
    // The warning icon comes from the current style at 32 by 32 pixels.
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));

    QStringList years = state().Lista_lat;
    // A sorted copy is used, so Lista_lat keeps its own order; e.g. "2021", "2019" is shown as
    // "2019", "2021".
    std::sort(years.begin(), years.end());
    ui->cmb->addItems(years);
    // With no years, nothing is current.
    ui->cmb->setCurrentIndex(years.isEmpty() ? -1 : 0);

    for (QCheckBox* box : boxes())
        connect(box, &QCheckBox::toggled, this, [this, box] { checkBoxClick(box); });
    connect(ui->et_zaz, &ClickLabel::clicked, this, &TF_Clear_db::et_zazClick);
    connect(ui->Label3, &ClickLabel::clicked, this, &TF_Clear_db::Label3Click);
    connect(ui->Generuj, &QPushButton::clicked, this, &TF_Clear_db::GenerujClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Clear_db::~TF_Clear_db() = default;

void TF_Clear_db::open(QWidget* owner, int yearIndex)
{
    TF_Clear_db form(owner);
    form.ui->lab_osp->setText(state().unitName.trimmed());
    form.ui->lab_osp->repaint();
    // An index out of range keeps the constructor's choice, which is the first year, or none when
    // the list is empty.
    if (yearIndex >= 0 && yearIndex < form.ui->cmb->count())
        form.ui->cmb->setCurrentIndex(yearIndex);
    form.exec();
}

QList<QCheckBox*> TF_Clear_db::boxes() const
{
    // The order here must match the kinds array in chosenKinds, because position i of one stands
    // for kind i of the other.
    return {ui->ch_akcje, ui->ch_zawody, ui->ch_tank, ui->ch_naprawy, ui->ch_skierowania, ui->ch_logi};
}

year_data::Kinds TF_Clear_db::chosenKinds() const
{
    const year_data::Kind kinds[] = {year_data::Actions, year_data::Competitions, year_data::Fuel,
                                     year_data::Repairs, year_data::Referrals,    year_data::Logs};
    // Ticking ch_akcje and ch_logi, for example, gives Actions | Logs; with nothing ticked the
    // result stays 0.
    year_data::Kinds chosen = 0;
    const QList<QCheckBox*> all = boxes();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i]->isChecked())
            chosen |= kinds[i];
    }
    return chosen;
}

void TF_Clear_db::checkBoxClick(QCheckBox* box)
{
    QFont f = box->font();
    f.setBold(box->isChecked());
    box->setFont(f);
}

void TF_Clear_db::et_zazClick()
{
    // setChecked emits toggled only on a change, and each change bolds or unbolds the caption
    // through checkBoxClick.
    for (QCheckBox* box : boxes())
        box->setChecked(true);
}

void TF_Clear_db::Label3Click()
{
    for (QCheckBox* box : boxes())
        box->setChecked(false);
}

void TF_Clear_db::GenerujClick()
{
    // The rights check comes before any message or question.
    if (!rights::admin("DB"))
        return;
    const year_data::Kinds kinds = chosenKinds();
    // An empty choice stops here, before the confirmation.
    if (kinds == 0) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Zaznacz opcję"),
                            QStringLiteral("Nie zaznaczono żadnego objektu do usunięcia"));
        return;
    }
    // Only an answer of 1 goes on, and the question opens on No.
    if (Dialogs::Okno_Komunikatu(
            QStringLiteral("Trwałe usunięcie..."),
            QStringLiteral("Czy na pewno chcesz bezpowrotnie usunąć zaznaczone objekty?"), 4,
            Dialogs::OpensOn::No) != 1)
        return;
    // After a failure the form stays open with the choice.
    if (runDeletion(this, ui->Progress, [&](const year_data::Progress& progress) {
            // The year is the combo's text at the moment the deletion runs.
            year_data::clearYear(state().NIP_ID, ui->cmb->currentText(), kinds, progress);
        }))
        accept();
}

bool TF_Clear_db::runDeletion(QWidget* form, QProgressBar* bar,
                              const std::function<void(const year_data::Progress&)>& deletion)
{
    // The disabled form blocks a second start while the deletion runs.
    form->setEnabled(false);
    bar->setValue(0);
    bar->show();
    std::optional<QString> error;
    try {
        // The busy cursor lives inside the try, so it is gone before the error box appears.
        BusyCursor busy;
        deletion([bar](qint64 done, qint64 total) {
            // A maximum of at least 1 means a total of 0 gives the range 0..1, not 0..0.
            bar->setMaximum(int(std::max<qint64>(total, 1)));
            // done is capped at total, e.g. 12 of 10 shows as 10.
            bar->setValue(int(std::min(done, total)));
            // The deletion runs on this thread without returning to the event loop, so the bar is
            // repainted at once.
            bar->repaint();
        });
    } catch (const DbError& e) {
        error = describeDbError(e);
    }
    // The bar is hidden and the form re-enabled on both paths, before any message.
    bar->hide();
    form->setEnabled(true);
    if (!error)
        return true;
    Dialogs::messageBox(form, QMessageBox::Critical, QStringLiteral("Błąd usuwania..."),
                        QStringLiteral("Błąd usuwania! ") + format::CRLF + *error);
    return false;
}
