/*
 * Builds a unit's desktop tile: a fixed-height raised frame holding a hidden edit with the NIP, a
 * wrapped name label and three count labels under a stretch. TileLabel gives each label a bold
 * Arial font whose colour and underline change on hover, and emits clicked with the tile's number
 * on a left release inside it. The tile's background comes from a style sheet keyed on its object
 * name "PJ_" + n, so that name must be set before setActive runs.
 */
#include "UnitTile.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

const QColor UnitTile::Active(192, 192, 192);
const QColor UnitTile::Inactive(255, 255, 255);

namespace {

const QColor Navy(0, 0, 128);
const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);

constexpr int TileHeight = 83;
constexpr int NameHeight = 43;

} // namespace

// An empty name leaves the object name unset; the members label is built this way, so it cannot be
// found by an "Et_" name.
TileLabel::TileLabel(const QString& name, int tag, QWidget* parent) : QLabel(parent), m_tag(tag)
{
    if (!name.isEmpty())
        setObjectName(name);
    setProperty("Tag", tag);
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

// Replaces the whole font, then paints the normal colour with no underline, so hover colours are
// in place before any enter event.
void TileLabel::setLooks(const QColor& normal, const QColor& hover, int pointSize)
{
    m_normal = normal;
    m_hover = hover;
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(pointSize);
    f.setBold(true);
    setFont(f);
    applyLook(false);
}

// Keeps the size and boldness set by setLooks and changes only the underline and the text colour.
void TileLabel::applyLook(bool hovered)
{
    QFont f = font();
    f.setUnderline(hovered);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, hovered ? m_hover : m_normal);
    setPalette(p);
}

void TileLabel::enterEvent(QEnterEvent* e)
{
    applyLook(true);
    QLabel::enterEvent(e);
}

void TileLabel::leaveEvent(QEvent* e)
{
    applyLook(false);
    QLabel::leaveEvent(e);
}

// Pressing and then dragging off the label before release sends no click.
void TileLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked(m_tag);
}

UnitTile::UnitTile(int n, const QString& nip, const QString& name, QWidget* parent) : QFrame(parent), m_tag(n)
{
    const QString number = QString::number(n);
    setObjectName(QStringLiteral("PJ_") + number);
    setProperty("Tag", n);
    setFont(QFont(QStringLiteral("Arial")));
    // 83 minus the 2 and 3 pixel margins leaves 78; the name takes 43, and the stretch above the
    // counts takes what the counts leave.
    setFixedHeight(TileHeight);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setToolTip(QStringLiteral("Połącz z Jednostką:\r\n") + name);
    setAccessibleName(name);

    m_edit = new QLineEdit(nip, this);
    m_edit->setObjectName(QStringLiteral("Edt_") + number);
    m_edit->setProperty("Tag", n);
    QFont small = m_edit->font();
    small.setPointSize(8);
    m_edit->setFont(small);
    m_edit->hide();

    m_name = new TileLabel(QStringLiteral("Et_jedn_") + number, n, this);
    m_name->setText(name);
    m_name->setFixedHeight(NameHeight);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setWordWrap(true);
    m_name->setLooks(Navy, Red, 12);

    m_actions = new TileLabel(QStringLiteral("Et_akc_") + number, n, this);
    m_equipment = new TileLabel(QStringLiteral("Et_sp_") + number, n, this);
    m_members = new TileLabel(QString(), n, this);
    // Normal and hover colours are both black, so hovering a count only underlines it.
    for (TileLabel* count : {m_actions, m_equipment, m_members}) {
        count->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        count->setLooks(Black, Black, 8);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 2, 3, 3);
    layout->setSpacing(0);
    layout->addWidget(m_name);
    layout->addStretch(1);
    layout->addWidget(m_actions);
    layout->addWidget(m_equipment);
    layout->addWidget(m_members);

    // Every tile starts white.
    setActive(false);
}

void UnitTile::setCounts(const QString& year, const QString& actions, const QString& equipment,
                         const QString& members)
{
    m_actions->setText(QStringLiteral(" Akcji - wyjazdów (") + year + QStringLiteral("): ") + actions);
    m_equipment->setText(QStringLiteral(" Sprzętów: ") + equipment);
    m_members->setText(QStringLiteral(" Zarejestrowanych członków: ") + members);
}

void UnitTile::setActive(bool active)
{
    m_colour = active ? Active : Inactive;
    // The id selector matches only this frame, so the child labels, which are frames too, keep
    // their own background; Active gives "#c0c0c0".
    setAutoFillBackground(true);
    // The main window styles by sheet, so the background goes through one as well.
    setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid #a0a0a0; "
                                 "border-top-color: white; border-left-color: white; }")
                      .arg(objectName(), m_colour.name()));
}

QString UnitTile::nip() const
{
    return m_edit->text();
}
