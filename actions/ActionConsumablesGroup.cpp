/*
 * Shows four consumed amounts of an action as editable text with a decimal comma, and reads them
 * back into the action's record or its report. showAction fills the fields from stored doubles
 * through amountText. areNumbers checks every field through typedAmount, and writeTo(Akcja&)
 * converts with the same parser, so it relies on areNumbers having passed. Focus colours and the
 * Enter key go through eventFilter, and every text change is passed on as changed.
 */
#include "ActionConsumablesGroup.h"

#include "Colours.h"
#include "Dialogs.h"
#include "FieldAids.h"
#include "Format.h"
#include "ui_ActionConsumablesGroup.h"

#include <QLocale>

#include <optional>

using namespace colours;

namespace {

// A stored amount as the fields show it: empty for 0, else with a decimal comma.
QString amountText(double value)
{
    // Zero and negative amounts both show as a blank field, which typedAmount reads back as 0.
    if (value <= 0)
        return QString();
    // The C locale always gives a point, which is then swapped; the shortest form turns 2.5 into
    // "2,5" and 10 into "10", with no trailing zeros.
    return QLocale::c()
        .toString(value, 'f', QLocale::FloatingPointShortest)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

// A typed amount: written with a decimal comma (a point is refused, as the program's number format
// has none), blank for nothing.
std::optional<double> typedAmount(const QString& typed)
{
    const QString t = typed.trimmed();
    // A blank field is a valid entry meaning none, so it yields 0 rather than no value.
    if (t.isEmpty())
        return 0.0;
    if (t.contains(QLatin1Char('.')))
        return std::nullopt;
    return format::decimal(t);
}

} // namespace

ActionConsumablesGroup::ActionConsumablesGroup(QWidget* parent)
    : QGroupBox(parent), ui(std::make_unique<Ui::ActionConsumablesGroup>())
{
    ui->setupUi(this);
    m_fields = {ui->Woda_il, ui->Srodek_il, ui->Sorbent_il, ui->Sintan_il};
    field_aids::watch(m_fields, this);
    // textChanged also fires for setText, so showAction emits changed just as typing does.
    for (QLineEdit* e : {ui->Woda_il, ui->Srodek_il, ui->Sorbent_il, ui->Sintan_il})
        connect(e, &QLineEdit::textChanged, this, &ActionConsumablesGroup::changed);
}

ActionConsumablesGroup::~ActionConsumablesGroup() = default;

void ActionConsumablesGroup::showAction(const Akcja& a)
{
    ui->Woda_il->setText(amountText(a.Woda_il));
    ui->Srodek_il->setText(amountText(a.Srodek_il));
    ui->Sorbent_il->setText(amountText(a.Sorbent_il));
    ui->Sintan_il->setText(amountText(a.Sintan_il));
}

void ActionConsumablesGroup::writeTo(Akcja& a) const
{
    // A field that areNumbers would refuse is stored here as 0.
    a.Woda_il = typedAmount(ui->Woda_il->text()).value_or(0);
    a.Srodek_il = typedAmount(ui->Srodek_il->text()).value_or(0);
    a.Sorbent_il = typedAmount(ui->Sorbent_il->text()).value_or(0);
    a.Sintan_il = typedAmount(ui->Sintan_il->text()).value_or(0);
}

void ActionConsumablesGroup::writeTo(action_report::Report& r) const
{
    // The text goes as typed, comma and blanks included, with no parsing.
    r.water = ui->Woda_il->text();
    r.foam = ui->Srodek_il->text();
    r.sorbent = ui->Sorbent_il->text();
    r.dispersant = ui->Sintan_il->text();
}

bool ActionConsumablesGroup::areNumbers()
{
    const std::pair<QLineEdit*, const char*> fields[] = {{ui->Woda_il, "Woda"},
                                                         {ui->Srodek_il, "Środek pianotwórczy"},
                                                         {ui->Sorbent_il, "Sorbent"},
                                                         {ui->Sintan_il, "Sintan"}};
    for (const auto& [field, name] : fields) {
        // Fields are checked in screen order and the loop stops at the first bad one, so only that
        // field gets the message and the focus.
        if (typedAmount(field->text()))
            continue;
        Dialogs::messageBox(window(), QMessageBox::Warning, QStringLiteral("Błędna wartość"),
                            QStringLiteral("Wpisz w polu: ") + QString::fromUtf8(name) +
                                QStringLiteral(" liczbę lub pozostaw pole puste"));
        field->setFocus();
        return false;
    }
    return true;
}

void ActionConsumablesGroup::setLocked(bool locked)
{
    // The fields are made read-only rather than disabled, so a locked field can still take focus
    // and be copied from.
    for (QLineEdit* e : {ui->Woda_il, ui->Srodek_il, ui->Sorbent_il, ui->Sintan_il})
        e->setReadOnly(locked);
}

bool ActionConsumablesGroup::eventFilter(QObject* watched, QEvent* e)
{
    QWidget* field = field_aids::fieldOf(watched);
    switch (field_aids::focusChange(watched, e)) {
    case field_aids::Focus::Entered:
        if (m_fields.contains(field))
            focusColours(field, field_aids::labelFor(field), true, White);
        break;
    case field_aids::Focus::Left:
        if (m_fields.contains(field))
            focusColours(field, field_aids::labelFor(field), false, White);
        break;
    case field_aids::Focus::None:
        break;
    }
    // Enter in one of the four fields moves to the next child and is consumed, so the field itself
    // never sees it.
    if (field_aids::isEnterKey(e) && m_fields.contains(field)) {
        focusNextChild();
        return true;
    }
    return QGroupBox::eventFilter(watched, e);
}
