#include "AccessibleFields.h"

#include <QAccessible>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <QTreeView>

namespace accessible {
namespace {

QAccessible::UpdateHandler passOn = nullptr;
QPointer<QObject> toldFocus;

void guard(QAccessibleEvent* event);

void forward(QAccessibleEvent* event)
{
    if (passOn) {
        passOn(event);
        return;
    }
    // Qt hands a notice to the desktop itself when no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(guard);
}

const QLineEdit* passwordField(const QObject* object)
{
    const auto* field = qobject_cast<const QLineEdit*>(object);
    return field && field->echoMode() != QLineEdit::Normal ? field : nullptr;
}

QString masked(const QLineEdit* field, const QString& text)
{
    if (field->echoMode() == QLineEdit::NoEcho)
        return {};
    const QChar mask(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field));
    return QString(text.size(), mask);
}

// A notice of the caret or the selection of a field that has the focus before its focus was told.
bool aheadOfFocus(const QAccessibleEvent* event)
{
    if (event->type() != QAccessible::TextCaretMoved && event->type() != QAccessible::TextSelectionChanged)
        return false;
    const auto* field = qobject_cast<const QLineEdit*>(event->object());
    return field && field->hasFocus() && toldFocus != field;
}

// The header of the columns of a list, when the list is a tree or a table.
const QHeaderView* columnsOf(const QObject* view)
{
    if (auto* tree = qobject_cast<const QTreeView*>(view))
        return tree->header();
    if (auto* table = qobject_cast<const QTableView*>(view))
        return table->horizontalHeader();
    return nullptr;
}

// The focus told on a cell of a hidden column of a list (the id a row carries) is told on the first
// shown cell of its row: a screen reader would read the hidden cell first.
bool toldOnShownCell(const QAccessibleEvent* event)
{
    if (event->type() != QAccessible::Focus)
        return false;
    QAccessibleInterface* cell = event->accessibleInterface();
    QAccessibleTableCellInterface* place = cell ? cell->tableCellInterface() : nullptr;
    QAccessibleInterface* list = place ? place->table() : nullptr;
    const QHeaderView* columns = list ? columnsOf(list->object()) : nullptr;
    if (!columns || !columns->isSectionHidden(place->columnIndex()))
        return false;
    for (int shown = 0; shown < columns->count(); ++shown) {
        const int column = columns->logicalIndex(shown);
        if (columns->isSectionHidden(column))
            continue;
        QAccessibleInterface* shownCell = list->tableInterface()->cellAt(place->rowIndex(), column);
        if (!shownCell)
            return false;
        QAccessibleEvent retold(shownCell, QAccessible::Focus);
        forward(&retold);
        return true;
    }
    return false;
}

void guard(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus)
        toldFocus = event->object();
    if (aheadOfFocus(event) || toldOnShownCell(event))
        return;
    const QLineEdit* field = passwordField(event->object());
    if (!field) {
        forward(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent hidden(event->object(), e->changePosition(),
                                          masked(field, e->textInserted()));
        forward(&hidden);
        break;
    }
    case QAccessible::TextRemoved: {
        const auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent hidden(event->object(), e->changePosition(),
                                          masked(field, e->textRemoved()));
        forward(&hidden);
        break;
    }
    case QAccessible::TextUpdated: {
        const auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent hidden(event->object(), e->changePosition(),
                                          masked(field, e->textRemoved()), masked(field, e->textInserted()));
        forward(&hidden);
        break;
    }
    default:
        forward(event);
    }
}

} // namespace

void guardTextFields()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    passOn = QAccessible::installUpdateHandler(guard);
}

} // namespace accessible
