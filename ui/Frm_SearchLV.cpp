/*
 * Runs the list-search dialog. A page's quick-search field hands its phrase to search(), which
 * checks it, builds the dialog and runs it modally. Once the dialog is shown, a zero-interval
 * timer drives searchSlice(), which scans the source list one column at a time and looks at no
 * more than RowsPerSlice rows per tick. It records each column that holds a match. finish() ends
 * the pass and turns the single button into STOP, Zastosuj or Anuluj. apply() then asks the source
 * list to keep only the rows whose chosen column holds the phrase. The flags m_running, m_stop and
 * m_closeWhenDone are shared between the timer pass and the button, Escape and Enter handlers.
 */
#include "Frm_SearchLV.h"

#include "BusyCursor.h"
#include "Dialogs.h"
#include "Pace.h"
#include "Page.h"
#include "PageList.h"
#include "ui_Frm_SearchLV.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace search_list {

QString placeholder()
{
    // Both QuickSearchField and search() compare a field's text with this value to tell an
    // untouched field from a typed phrase, so it must come from this one function.
    return QStringLiteral("Znajdź na liście [Ctrl+z]");
}

QString emptyListText(ListPage page)
{
    // Each page adds its own noun to the common head. The final empty return is reached only for a
    // value outside the enum.
    const QString head = QStringLiteral("Nie ma czego filtrować. Lista ");
    switch (page) {
    case ListPage::Members:
        return head + QStringLiteral("członków jest pusta");
    case ListPage::Equipment:
        return head + QStringLiteral("sprzętów jest pusta");
    case ListPage::Competitions:
        return head + QStringLiteral("współzawodnictw jest pusta");
    case ListPage::Actions:
        return head + QStringLiteral("akcji - wyjazdów jest pusta");
    case ListPage::Log:
        return head + QStringLiteral("logów jest pusta");
    }
    return QString();
}

} // namespace search_list

namespace {

// The button's caption doubles as its state: AnulujClick compares the text with Stop and Apply to
// decide what a click does, so changing a caption here changes the behaviour too.
const QString Stop = QStringLiteral("STOP");
const QString Apply = QStringLiteral("Zastosuj");
const QString Cancel = QStringLiteral("Anuluj");

// Rows checked before the event loop gets its turn again: the STOP button and repaints stay live
// on long lists.
constexpr int RowsPerSlice = 200;

// Leaves a progress bar empty; a Qt bar with a zero range would show a busy animation instead.
void emptyBar(QProgressBar* bar)
{
    bar->setRange(0, 1);
    bar->setValue(0);
}

// The quick-search field of a list page.
class QuickSearchField : public QObject
{
public:
    // Parented to the field, so the filter lives exactly as long as the field. A field that
    // already has focus keeps its text instead of getting the placeholder.
    QuickSearchField(QLineEdit* field, PageList* list, search_list::ListPage page, QWidget* owner)
        : QObject(field), m_field(field), m_list(list), m_page(page), m_owner(owner)
    {
        field->installEventFilter(this);
        if (!field->hasFocus())
            showPlaceholder();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::FocusIn:
            // Only the placeholder is cleared on entry. FocusOut below always puts the placeholder
            // back, whatever was typed, so every new entry starts empty.
            if (m_field->text() == search_list::placeholder()) {
                m_field->clear();
                setColour(Qt::black);
            }
            break;
        case QEvent::FocusOut:
            showPlaceholder();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Enter is consumed here so the line edit does not also act on it. Every other key
            // passes through to the field.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                TF_SearchLV::search(m_list, m_field->text(), m_page, m_owner);
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    void showPlaceholder()
    {
        m_field->setText(search_list::placeholder());
        setColour(QColor(128, 128, 128));
    }
    void setColour(const QColor& colour)
    {
        QPalette p = m_field->palette();
        p.setColor(QPalette::Text, colour);
        m_field->setPalette(p);
    }

    QLineEdit* m_field;
    PageList* m_list;
    search_list::ListPage m_page;
    QWidget* m_owner;
};

} // namespace

// A zero width hides column 0, which holds the column index that apply() reads back. A zero
// interval makes each timer slice run as soon as the event loop is idle.
TF_SearchLV::TF_SearchLV(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_SearchLV>())
{
    ui->setupUi(this);
    // The column's index is for the code, not for the eye.
    Page::setColumnWidths(ui->Lista, {0, 100});
    ui->Lista->installEventFilter(this);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &TF_SearchLV::searchSlice);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_SearchLV::AnulujClick);
    connect(ui->Lista, &QTreeWidget::itemDoubleClicked, this, &TF_SearchLV::apply);
}

TF_SearchLV::~TF_SearchLV() = default;

bool TF_SearchLV::search(PageList* list, const QString& phrase, const QString& emptyListText, QWidget* parent)
{
    // The placeholder and blank checks come before the empty-list check, so an untouched field
    // never brings up the "Brak danych..." message.
    if (phrase == search_list::placeholder() || phrase.trimmed().isEmpty())
        return false;
    if (list->rowCount() == 0) {
        Dialogs::messageBox(parent, QMessageBox::Information, QStringLiteral("Brak danych..."),
                            emptyListText);
        return false;
    }
    std::unique_ptr<TF_SearchLV> dialog;
    {
        // The busy cursor covers only building the dialog and is restored before exec(). The
        // change to extended selection is never undone.
        BusyCursor busy;
        dialog = std::make_unique<TF_SearchLV>(parent);
        dialog->fraza = phrase;
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        dialog->Lista_zrodlowa = list;
    }
    // The unique_ptr frees the dialog when this function returns, whether it was accepted or
    // rejected.
    return dialog->exec() == QDialog::Accepted;
}

bool TF_SearchLV::search(PageList* list, const QString& phrase, search_list::ListPage page, QWidget* parent)
{
    return search(list, phrase, search_list::emptyListText(page), parent);
}

void TF_SearchLV::attachQuickSearch(QLineEdit* field, PageList* list, search_list::ListPage page,
                                    QWidget* parent)
{
    new QuickSearchField(field, list, page, parent);
}

void TF_SearchLV::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // showEvent can fire again, for example after the dialog is minimised and restored, so
    // m_started lets the pass start only once. The short delay lets the dialog paint before the
    // first slice.
    if (m_started)
        return;
    m_started = true;
    m_stop = false;
    QTimer::singleShot(pace::ms(100), this, &TF_SearchLV::start);
}

void TF_SearchLV::start()
{
    // Without a source list nothing starts: the timer stays off and the button keeps its caption.
    if (!Lista_zrodlowa)
        return;
    const QString phrase = fraza;
    ui->Panel->setText(QStringLiteral("Szukam frazy. Czekaj..."));
    ui->et_fraza->setText(QStringLiteral("Fraza: ") + phrase);
    // Pasek1 counts columns and Pasek2 counts rows within the current column.
    ui->Pasek1->setRange(0, Lista_zrodlowa->columnCount());
    ui->Pasek1->setValue(0);
    ui->Pasek2->setRange(0, Lista_zrodlowa->rowCount());
    ui->Pasek2->setValue(0);
    ui->Anuluj->setText(Stop);
    m_column = 0;
    m_row = 0;
    m_running = true;
    m_timer.start();
}

void TF_SearchLV::nextColumn()
{
    ++m_column;
    m_row = 0;
}

void TF_SearchLV::searchSlice()
{
    const QString phrase = fraza;
    const int columns = Lista_zrodlowa->columnCount();
    const int rows = Lista_zrodlowa->rowCount();
    // The budget counts rows looked at in this tick. For example, with 500 rows and m_row at 0,
    // end is 200; with no match the budget drops by 200 and the next tick resumes at row 200. A
    // match at row 49 uses 50 rows, and the remaining 150 go to the next column.
    for (int budget = RowsPerSlice; budget > 0;) {
        if (m_stop || m_column >= columns) {
            finish();
            return;
        }
        if (m_row == 0) {
            ui->Pasek1->setValue(m_column + 1);
            ui->Pasek2->setValue(0);
        }
        const int end = std::min(rows, m_row + budget);
        const int found = Lista_zrodlowa->findRow(m_column, phrase, m_row, end);
        // The max with 1 lowers the budget even when the range is empty, such as a list with 0
        // rows, so the loop always ends.
        budget -= std::max((found >= 0 ? found + 1 : end) - m_row, 1);
        if (found >= 0) {
            auto* result = new QTreeWidgetItem(ui->Lista);
            // The column number is stored as text in column 0; apply() turns it back into an index
            // with toInt.
            result->setText(0, QString::number(m_column));
            result->setText(1, Lista_zrodlowa->headerText(m_column));
            // A single match is enough for a column, so its rows bar jumps to full and the rest of
            // the column is skipped.
            ui->Pasek2->setValue(ui->Pasek2->maximum());
            nextColumn();
        } else if (end >= rows) {
            nextColumn();
        } else {
            m_row = end;
            ui->Pasek2->setValue(m_row);
        }
    }
}

void TF_SearchLV::finish()
{
    m_timer.stop();
    m_running = false;
    const QString phrase = fraza;
    // With no results, a stop and a plain miss get different texts. With results, the first one is
    // made current and selected so that Enter or Zastosuj applies it at once.
    if (ui->Lista->topLevelItemCount() == 0) {
        if (m_stop) {
            ui->et_fraza->clear();
            ui->Panel->setText(QStringLiteral("Wyszukiwanie zatrzymane !"));
        } else {
            ui->Panel->setText(QStringLiteral("Frazy nie znaleziono"));
            ui->et_fraza->setText(QStringLiteral("Fraza: ") + phrase);
        }
        ui->Anuluj->setText(Cancel);
    } else {
        setWindowTitle(QStringLiteral("Wyszukiwanie zakończone..."));
        ui->Panel->setText(QStringLiteral("Wyszukiwanie zakończone!"));
        ui->et_fraza->setText(QStringLiteral("Fraza: ") + phrase);
        ui->Anuluj->setText(Apply);
        ui->Lista->show();
        ui->Lista->setFocus();
        QTreeWidgetItem* first = ui->Lista->topLevelItem(0);
        ui->Lista->setCurrentItem(first);
        first->setSelected(true);
    }
    emptyBar(ui->Pasek1);
    emptyBar(ui->Pasek2);
    emit searched();
    // Set when Escape came during the pass. The dialog closes only now, after searched() has been
    // emitted.
    if (m_closeWhenDone)
        QDialog::reject();
}

void TF_SearchLV::AnulujClick()
{
    const QString role = ui->Anuluj->text();
    if (role == Stop) {
        // Only sets the flag; the next slice sees it and calls finish().
        m_stop = true;
        ui->Lista->show();
    } else if (role == Apply) {
        apply();
    } else {
        QDialog::reject();
    }
}

void TF_SearchLV::apply()
{
    // Ignored while the pass runs, for example a double-click during the search. Also ignored
    // unless some result is both current and selected.
    if (m_running || !Lista_zrodlowa)
        return;
    QTreeWidgetItem* chosen = ui->Lista->currentItem();
    if (!chosen || !chosen->isSelected())
        return;
    {
        BusyCursor busy;
        Lista_zrodlowa->keepRowsContaining(chosen->text(0).toInt(), fraza);
    }
    accept();
}

void TF_SearchLV::reject()
{
    // Escape during a pass lets the pass run to its end first.
    if (m_running) {
        // The close is only recorded here; finish() carries it out.
        m_closeWhenDone = true;
        return;
    }
    QDialog::reject();
}

bool TF_SearchLV::eventFilter(QObject* watched, QEvent* e)
{
    // Enter on the results list applies the chosen column instead of triggering the dialog's
    // default button.
    if (watched == ui->Lista && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            apply();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
