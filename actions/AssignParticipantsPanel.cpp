/*
 * Shows, over the action editor, a checklist of the editor's participants for one equipment item
 * and writes that item into the vehicle column of the ticked participants. The owner calls offer()
 * to fill the list from the participants tree it was built with, then showCentred(). "Przypisz"
 * writes the vehicles and "Anuluj" writes nothing, and both end by emitting closed(). Rows of the
 * panel and of the participants tree are matched by position, so the tree must keep its order
 * while the panel is open.
 */
#include "AssignParticipantsPanel.h"

#include "Page.h"
#include "ui_AssignParticipantsPanel.h"

#include <QTreeWidget>

AssignParticipantsPanel::AssignParticipantsPanel(QTreeWidget* participants, QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::AssignParticipantsPanel>()), m_participants(participants)
{
    ui->setupUi(this);
    // The panel starts hidden and only appears through showCentred().
    hide();
    QTreeWidget* list = ui->Lista_users;
    Page::setColumnWidths(list, {20, 390, 110});
    list->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    // A double-click anywhere on a row flips its tick, so the small check box need not be hit.
    connect(list, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* row) {
        if (row)
            row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // A ticked participant is drawn in bold.
    connect(list, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem* row, int column) {
        if (column != 0)
            return;
        const bool bold = row->checkState(0) == Qt::Checked;
        for (int c = 0; c < row->columnCount(); ++c) {
            if (row->font(c).bold() != bold) {
                QFont f = row->font(c);
                f.setBold(bold);
                row->setFont(c, f);
            }
        }
    });
    // Neither button may act as a default button, so Return in the list cannot assign or cancel.
    for (QPushButton* b : {ui->Przypisz, ui->Anuluj_panel})
        b->setAutoDefault(false);
    connect(ui->Przypisz, &QPushButton::clicked, this, &AssignParticipantsPanel::PrzypiszClick);
    connect(ui->Anuluj_panel, &QPushButton::clicked, this, &AssignParticipantsPanel::Anuluj_panelClick);
}

AssignParticipantsPanel::~AssignParticipantsPanel() = default;

void AssignParticipantsPanel::offer(const ActionEquipmentRow& item)
{
    QTreeWidget* list = ui->Lista_users;
    QList<QTreeWidgetItem*> rows;
    for (const ParticipantRow& p : action_rows::participants(m_participants)) {
        auto* row = new QTreeWidgetItem({p.memberId, p.name, p.born});
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setTextAlignment(2, Qt::AlignCenter);
        // Those who ride nothing yet are offered ticked.
        row->setCheckState(0, p.vehicle.trimmed().isEmpty() ? Qt::Checked : Qt::Unchecked);
        rows.append(row);
    }
    list->clear();
    list->addTopLevelItems(rows);
    for (QTreeWidgetItem* row : std::as_const(rows))
        emit list->itemChanged(row, 0);
    jaki_sprzet = item.name;
    Jaka_rej = item.registration;
    ui->Panel2->setText(QStringLiteral("Przypisz uczestników do sprzętu: ") + item.name);
}

void AssignParticipantsPanel::showCentred()
{
    const QWidget* editor = parentWidget();
    // The panel is at most 560 by 380 and keeps a margin of 20 at each side and 40 above and
    // below; a 500 by 400 editor gives 460 by 320 at (20, 40).
    const QSize size(qMin(560, editor->width() - 40), qMin(380, editor->height() - 80));
    setGeometry(
        QRect(QPoint((editor->width() - size.width()) / 2, (editor->height() - size.height()) / 2), size));
    show();
    raise();
    ui->Lista_users->setFocus();
}

void AssignParticipantsPanel::PrzypiszClick()
{
    // A name "Drabina" with registration "AB123" gives "Drabina - AB123".
    const QString vehicle = jaki_sprzet + QStringLiteral(" - ") + Jaka_rej;
    QTreeWidget* list = ui->Lista_users;
    // The i-th panel row stands for the i-th participant row; the bound on both counts stops at
    // the shorter list.
    for (int i = 0; i < list->topLevelItemCount() && i < m_participants->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            m_participants->topLevelItem(i)->setText(participant_column::Vehicle, vehicle);
    }
    emit closed();
}

void AssignParticipantsPanel::Anuluj_panelClick()
{
    emit closed();
}
