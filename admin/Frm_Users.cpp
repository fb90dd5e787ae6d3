/*
 * Runs the user accounts window in one of four modes (New, List, Edit or Password), which
 * `prepareMode` sets before `exec`. Each show calls `FormActivate`, which lays out the page for
 * the mode; for the other modes it starts `Timer1`, whose timeout loads either the list or the
 * signed-in user. The fifteen rights panels form three areas of five, indexed `area * 5 + right`,
 * and `setRights` and `rightsFromPanels` convert them to and from `users::Rights` through the
 * `users_list` arrays. `NIP` holds the chosen unit's identifier, derived from the unit box's
 * index, and `ZapiszClick` validates before it stores either the user's own password or the whole
 * account.
 */
#include "Frm_Users.h"

#include "AccessibleNames.h"
#include "AccessibleToggle.h"
#include "Announcement.h"
#include "BusyCursor.h"
#include "ClickLabel.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Helpers.h"
#include "Pace.h"
#include "Page.h"
#include "RequiredFields.h"
#include "Rights.h"
#include "ScreenFit.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_Frm_Users.h"

#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QStyle>

#include <memory>

// Points to the live window. The constructor sets it as its last step, and the destructor clears
// it only while it still points to this instance, so a later window is not cut off.
TF_Users* F_Users = nullptr;

using namespace colours;

namespace {

const QString HeadingNew = QStringLiteral("Rejestracja nowego użytkownika Kestrov");
const QString HeadingEdit = QStringLiteral("Edycja użytkownika Kestrov");
const QString HeadingPassword = QStringLiteral("Zmiana hasła dostępu Kestrov");

constexpr auto ModeNew = TF_Users::Mode::New;
constexpr auto ModeList = TF_Users::Mode::List;
constexpr auto ModeEdit = TF_Users::Mode::Edit;
constexpr auto ModePassword = TF_Users::Mode::Password;

// The "Nowy" button switches between these two captions, and `NowyClick` reads the caption to
// decide whether to start a new user or go back to the list.
const QString CaptionNew = QStringLiteral("Nowy");
const QString CaptionManage = QStringLiteral("Zarządzaj");
const QString RightsTitle = QStringLiteral(" Uprawnienia ");
const QString RightsTitleReadOnly = QStringLiteral(" Uprawnienia - TYLKO DO ODCZYTU ");
const QString KindCaption = QStringLiteral("Konto użytkownika gminy");
const QString AdministratorKindCaption = QStringLiteral("Wbudowane Konto Administratora Gminy");

// Number of `Timer_licznik` ticks in a blink: ticks 1, 3 and 5 paint light red, tick 2 and 4 paint
// white, and tick 6 paints white and stops, which gives three flashes.
const int BlinkTicks = 6;

// The unit identifier at the index of the account's unit list.
QString unitIdAt(int index)
{
    // Combo index and identifier are taken to run in step, because `fillUnits` fills the box from
    // `Lista_jednostek`. Index -1 (no selection) or one past the end gives an empty string, which
    // the rest of the form treats as no unit.
    const QStringList& ids = state().Lista_NIP;
    return index >= 0 && index < ids.size() ? ids.at(index) : QString();
}

} // namespace

TF_Users::TF_Users(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_Users>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    ui->PageControl1->setCurrentWidget(ui->A_Pocz);
    ui->et_haslo_bez_zmian->hide();

    // Each area lists the same five rights in the same order, and `i % 5` is cast to
    // `area_rights::Right`, so this order must match that enum and the order of
    // `users_list::asArray`.
    m_panels = {ui->Cz_Add, ui->cz_edt, ui->cz_del, ui->cz_ro, ui->cz_lock,
                ui->ak_add, ui->ak_edt, ui->ak_del, ui->ak_ro, ui->ak_lock,
                ui->sp_add, ui->sp_edt, ui->sp_del, ui->sp_ro, ui->sp_lock};
    m_areas = {ui->GroupBox1, ui->GroupBox2, ui->GroupBox3};
    for (QGroupBox* g : m_areas)
        setColour(g, QPalette::Window, White);
    // A new form offers read only in every area. Each area has the same five captions: a screen reader
    // hears the area with each, "Członkowie - Dodawanie".
    for (int i = 0; i < 15; ++i) {
        // For example, i = 7 takes the title of area 7 / 5 = 1 (`GroupBox2`) together with the
        // caption of its right 7 % 5 = 2.
        m_panels[i]->setAccessibleName(accessible::nameOfLabel(m_areas[i / 5]->title()) +
                                       QStringLiteral(" - ") + m_panels[i]->caption());
        m_panels[i]->setOn(i % 5 == area_rights::RO);
        // `i` is captured by value, so each panel reports its own area and right. For example,
        // panel 12 reports area 2, right 2.
        connect(m_panels[i], &RightsPanel::clicked, this,
                [this, i] { rightsPanelClick(i / 5, static_cast<area_rights::Right>(i % 5)); });
    }

    for (QLineEdit* e : {ui->Haslo, ui->haslo2})
        maskWithHashes(e);
    // `eventFilter` colours these three fields and their labels as the fields gain and lose focus.
    for (QLineEdit* e : {ui->Nazwa_user, ui->Haslo, ui->haslo2})
        e->installEventFilter(this);

    auto* list = ui->Lista;
    list->setHeaderLabels({QStringLiteral("id"),
                           QStringLiteral("Nazwa Użytkownika"),
                           QStringLiteral("Gmina / Jednostka OSP"),
                           QStringLiteral("Admin"),
                           QStringLiteral("CZ-Dod"),
                           QStringLiteral("CZ-Edy"),
                           QStringLiteral("CZ-Del"),
                           QStringLiteral("CZ-RO"),
                           QStringLiteral("CZ-LOCK"),
                           QStringLiteral("AK-Dod"),
                           QStringLiteral("AK-Edy"),
                           QStringLiteral("AK-Del"),
                           QStringLiteral("AK-RO"),
                           QStringLiteral("AK-LOCK"),
                           QStringLiteral("SP-Dod"),
                           QStringLiteral("SP-Edy"),
                           QStringLiteral("SP-Del"),
                           QStringLiteral("SP-RO"),
                           QStringLiteral("SP-LOCK"),
                           QStringLiteral("U"),
                           QStringLiteral("Blok"),
                           QStringLiteral("Cz_Lock_data"),
                           QStringLiteral("Sp_Lock_Data")});
    users_list::nameHeader(list->headerItem());
    list->setItemDelegate(new users_list::Delegate(list));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setStretchLastSection(false);
    ListView::attach(list, &m_sort);
    // Every column fits its caption and its widest value, and the whole list fits a laptop's screen:
    // a screen reader reads a row's cells that are shown, so none may wait beyond a sideways scroll.
    // The seventeen rights columns have no room for a sort mark beside their captions; the list
    // still sorts by the column clicked.
    list->header()->setSortIndicatorShown(false);
    QFont bold = list->font();
    bold.setBold(true);
    const QFontMetrics values(bold);
    const int padding = 8;
    QList<int> widths(list->columnCount(), 0);
    // Columns from `Name` through `U` each get the wider of the header's hint and `NoText` drawn
    // bold plus 8 pixels. Every other column keeps 0 and is hidden in the loop below.
    for (int c = users_list::Name; c <= users_list::U; ++c)
        widths[c] = std::max(list->header()->sectionSizeHint(c),
                             values.horizontalAdvance(users_list::NoText) + padding);
    // The name and unit columns hold free text, so they get at least 130 and 160 pixels.
    widths[users_list::Name] = std::max(widths[users_list::Name], 130);
    widths[users_list::Unit] = std::max(widths[users_list::Unit], 160);
    // Set as they are: the pages' rule would keep room for the sort mark this list does not show.
    for (int c = 0; c < widths.size(); ++c) {
        list->setColumnHidden(c, widths[c] == 0);
        if (widths[c] > 0)
            list->setColumnWidth(c, widths[c]);
    }
    // Room for the frame on both sides, the vertical scroll bar and 2 pixels, plus every shown
    // column. For example, a frame of 1 and a bar of 16 give 20 before the columns.
    int listWidth = 2 * list->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    for (int c = users_list::Name; c <= users_list::U; ++c)
        listWidth += list->columnWidth(c);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &TF_Users::ListaDblClick);

    // The filter actions are found again by object name in `filter()`, so the names set here must
    // stay as they are.
    m_popup = new QMenu(this);
    QMenu* show = m_popup->addMenu(QStringLiteral("Pokaż konta"));
    show->menuAction()->setObjectName(QStringLiteral("Pokaz_konta"));
    auto* group = new QActionGroup(this);
    struct FilterEntry
    {
        const char* name;
        QString caption;
        users::Filter filter;
    };
    const std::array<FilterEntry, 3> filters = {{
        {"Wszystkie", QStringLiteral("Wszystkie"), users::Filter::All},
        {"Tylko_gmina", QStringLiteral("Tylko dla Gminy"), users::Filter::R},
        {"Tylko_OSP", QStringLiteral("Tylko dla OSP"), users::Filter::N},
    }};
    for (const FilterEntry& entry : filters) {
        QAction* a = show->addAction(entry.caption);
        a->setObjectName(QLatin1String(entry.name));
        a->setCheckable(true);
        // Only "Wszystkie" starts checked, and the action group keeps exactly one filter checked
        // after that.
        a->setChecked(entry.filter == users::Filter::All);
        group->addAction(a);
        const users::Filter filter = entry.filter;
        connect(a, &QAction::triggered, this, [this, filter] { Odswiez_Users(filter); });
    }
    m_popup->addSeparator();
    QAction* newAction = m_popup->addAction(QStringLiteral("Nowy użytkownik"), this, &TF_Users::NowyClick);
    newAction->setObjectName(QStringLiteral("Nowy_user"));
    QAction* editAction =
        m_popup->addAction(QStringLiteral("Edytuj użytkownika"), this, &TF_Users::EdytujClick);
    editAction->setObjectName(QStringLiteral("Edytuj_user"));
    QAction* deleteAction =
        m_popup->addAction(QStringLiteral("Usuń użytkownika"), this, &TF_Users::Del_UserClick);
    deleteAction->setObjectName(QStringLiteral("Del_User"));
    // With `WidgetShortcut` and the action added to the list, Delete removes a user only while the
    // list has focus.
    deleteAction->setShortcut(QKeySequence::Delete);
    deleteAction->setShortcutContext(Qt::WidgetShortcut);
    list->addAction(deleteAction);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(ui->Lista->viewport()->mapToGlobal(at)); });

    // Single-shot, so each show loads once, after the window has painted.
    Timer1.setInterval(pace::ms(200));
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TF_Users::Timer1Timer);
    // Repeats until `Timer_licznikTimer` stops it at the end of a blink.
    Timer_licznik.setInterval(pace::ms(250));
    connect(&Timer_licznik, &QTimer::timeout, this, &TF_Users::Timer_licznikTimer);

    connect(ui->Nowy, &QPushButton::clicked, this, &TF_Users::NowyClick);
    connect(ui->Edytuj, &QPushButton::clicked, this, &TF_Users::EdytujClick);
    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Users::ZapiszClick);
    connect(ui->Zamknij, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(ui->user_gmina, &QCheckBox::clicked, this, &TF_Users::user_gminaClick);
    connect(ui->cmb_OSP, &QComboBox::activated, this, &TF_Users::cmb_OSPChange);
    connect(ui->ch_blok_user, &QCheckBox::toggled, this, &TF_Users::ch_blok_userClick);
    connect(ui->et_pas, &ClickLabel::clicked, this, &TF_Users::et_pasClick);
    accessible::revealsPassword(ui->et_pas, ui->Haslo);
    connect(ui->Haslo, &QLineEdit::textChanged, this, &TF_Users::HasloChange);
    // Runs once so that whatever the handler derives from the password field matches the empty
    // field at start.
    HasloChange();

    // The window keeps the size that fits every page, the whole list and the legend.
    const QMargins margins = layout()->contentsMargins();
    // On a screen narrower than that, the list scrolls sideways.
    const int screenWidth = screen() ? screen()->availableGeometry().width() : listWidth;
    // Width is the larger of the layout's own hint and the list plus margins, capped at the
    // screen. For example, list 1100 + margins 18 = 1118 on a 1024 screen gives 1024, unless
    // `sizeHint` is wider. Height is the hint's.
    setFixedSize(
        std::max(sizeHint().width(), std::min(listWidth + margins.left() + margins.right(), screenWidth)),
        sizeHint().height());
    keepOnScreen(this);
    // Watches typing in the panel. Each load or new form calls `reset`, so only typing after that
    // point counts in `reject`.
    m_typing = new unsaved_typing::Watch(this);
    F_Users = this;
}

TF_Users::~TF_Users()
{
    if (F_Users == this)
        F_Users = nullptr;
}

// Must run before `exec`: `FormActivate` and `Timer1Timer` both branch on the `flaga` set here.
void TF_Users::prepareMode(Mode m)
{
    flaga = m;
    // Only the list offers blocking a user.
    if (m != ModeList)
        ui->ch_blok_user->setChecked(false);
    ui->ch_blok_user->setVisible(m == ModeList);
    if (m != ModePassword)
        return;
    // These widgets are hidden only in Password mode, because that mode shows only the name, the
    // password and its meter.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->cmb_OSP, ui->et_osp, ui->Grupa1, ui->GroupBox4})
        w->hide();
    // Only the password is asked for, so the window fits the name, the password and the meter
    // (and the kind, which the load shows again).
    // Widgets hidden before the window is first shown leave their layouts' sizes stale.
    for (QLayout* l : findChildren<QLayout*>())
        l->invalidate();
    ui->PageControl1->updateGeometry();
    setFixedSize(sizeHint());
    // Hidden after the size is fixed, so the window keeps room for the kind box that `Edit_User`
    // shows again.
    ui->user_gmina->hide();
}

users::Filter TF_Users::filter() const
{
    // Dereferences the actions by the object names given in the constructor. "Wszystkie" is the
    // fallback, so it needs no lookup.
    if (findChild<QAction*>(QStringLiteral("Tylko_gmina"))->isChecked())
        return users::Filter::R;
    if (findChild<QAction*>(QStringLiteral("Tylko_OSP"))->isChecked())
        return users::Filter::N;
    return users::Filter::All;
}

void TF_Users::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs on every show, not only the first, so each time the window opens the page matches the
    // current mode.
    FormActivate();
}

bool TF_Users::eventFilter(QObject* watched, QEvent* e)
{
    // Read-only fields keep their colours, for example the name while editing. Any watched edit
    // other than the name or `Haslo` is paired with `et_haslo2`.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && !edit->isReadOnly() && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        QLabel* label =
            edit == ui->Nazwa_user ? ui->et_nazwa : (edit == ui->Haslo ? ui->et_haslo : ui->et_haslo2);
        const bool in = e->type() == QEvent::FocusIn;
        focusColours(edit, label, in, White);
    }
    return QDialog::eventFilter(watched, e);
}

void TF_Users::fillUnits()
{
    // Fills the box only once. Later calls return early, so a unit the clerk picked stays
    // selected.
    if (ui->cmb_OSP->count() > 0)
        return;
    ui->cmb_OSP->addItems(state().Lista_jednostek);
    selectUnit(state().nazwa);
}

void TF_Users::selectUnit(const QString& name)
{
    // An empty name, or a name not in the box, leaves no selection and an empty `NIP`.
    const int index = name.isEmpty() ? -1 : ui->cmb_OSP->findText(name, Qt::MatchExactly);
    ui->cmb_OSP->setCurrentIndex(index);
    NIP = unitIdAt(index);
}

void TF_Users::setNameEditable(bool editable)
{
    ui->Nazwa_user->setReadOnly(!editable);
    // A read-only name takes the button colour so it looks fixed.
    setColour(ui->Nazwa_user, QPalette::Base,
              editable ? White : QApplication::palette().color(QPalette::Button));
}

void TF_Users::showPasswordNote(bool show)
{
    ui->et_haslo_bez_zmian->setVisible(show);
    // While the note is shown, its text also serves as the password field's tool tip.
    ui->Haslo->setToolTip(show ? ui->et_haslo_bez_zmian->text() : QString());
}

void TF_Users::setRightsGroupReadOnly(bool readOnly)
{
    // Disabling the group blocks every panel and both date locks at once.
    ui->Grupa1->setTitle(readOnly ? RightsTitleReadOnly : RightsTitle);
    ui->Grupa1->setEnabled(!readOnly);
}

void TF_Users::FormActivate()
{
    // `fillUnits` sets `NIP` only on its first fill, so a later show takes `NIP` from the box's
    // current index instead.
    NIP.clear();
    fillUnits();
    if (NIP.isEmpty() && ui->cmb_OSP->currentIndex() >= 0)
        NIP = unitIdAt(ui->cmb_OSP->currentIndex());

    // A form never prepared has no mode. It takes the non-New path, shows the start page, and its
    // timer loads nothing.
    const std::optional<Mode> m = flaga;
    if (m == ModeNew) {
        ui->GroupBox4->hide();
        setWindowTitle(QStringLiteral("Nowy użytkownik..."));
        setNameEditable(true);
        ui->user_gmina->setChecked(true);
        applyKind();
        ui->et_naglowek_nowy->setText(HeadingNew);
        ui->PageControl1->setCurrentWidget(ui->A_Nowy);
        ui->Nowy->setText(CaptionManage);
        ui->Edytuj->hide();
        ui->haslo2->show();
        ui->et_haslo2->show();
        showPasswordNote(false);
        ui->Nazwa_user->clear();
        ui->Haslo->clear();
        ui->Nazwa_user->setFocus();
        return;
    }
    // `GroupBox4` is shown only in List mode.
    ui->GroupBox4->setVisible(m == ModeList);
    setNameEditable(false);
    ui->PageControl1->setCurrentWidget(ui->A_Pocz);
    ui->Nowy->setText(CaptionNew);
    ui->Edytuj->show();
    ui->Zapisz->hide();
    if (m == ModePassword)
        ui->Nowy->hide();
    // The load for List, Edit and Password waits for `Timer1`, so the window is already up when
    // the database read runs.
    Timer1.start();
}

void TF_Users::Timer1Timer()
{
    Timer1.stop();
    BusyCursor busy;
    const std::optional<Mode> m = flaga;
    // Password mode hides the rights, and `validate` skips them in that mode.
    ui->Grupa1->setVisible(m != ModePassword);
    // The load runs from a timer, often inside the window's own event loop: its failure (no
    // connection, a server gone) is told here, and the window stays open.
    try {
        if (m == ModeList) {
            Odswiez_Users();
            ui->PageControl1->setCurrentWidget(ui->A_zaz);
        } else if (m == ModeEdit || m == ModePassword) {
            Edit_User();
        }
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
    }
    if (m == ModePassword) {
        setWindowTitle(QStringLiteral("Zmiana hasła dla: ") + ui->Nazwa_user->text());
        // The new password is what the window is for.
        ui->Haslo->setFocus();
    }
}

void TF_Users::Edit_User()
{
    // Loads the signed-in user (`state().Uzytkownik`). When no account matches, `id` stays empty
    // and the name falls back to the signed-in name, and `ZapiszClick` later refuses a password
    // change with "Brak konta".
    const std::optional<users::User> u = users::userByName(state().Uzytkownik);
    id = u ? std::optional<int>(u->id) : std::nullopt;
    ui->Nazwa_user->setText(u ? u->Nazwa : state().Uzytkownik);
    ui->Haslo->clear();
    ui->haslo2->clear();
    m_rowUnit = u ? u->Jednostka_OSP : QString();
    m_loaded = u;

    ui->user_gmina->show();
    ui->cmb_OSP->show();
    ui->et_osp->show();
    // Only kind "N" clears the kind box and selects the account's own unit. Any other value, or no
    // account, counts as the checked kind.
    const bool kindN = u && u->User_Wersja == QLatin1String("N");
    ui->user_gmina->setChecked(!kindN);
    if (kindN) {
        fillUnits();
        selectUnit(u->Jednostka_OSP);
    }
    applyKind();

    // A non-administrator sees the rights read-only and cannot change the unit. The kind box is
    // locked here for everyone.
    const bool admin = state().Czy_admin != 0;
    setRightsGroupReadOnly(!admin);
    ui->cmb_OSP->setEnabled(admin);
    ui->et_osp->setEnabled(admin);
    ui->user_gmina->setEnabled(false);
    if (u)
        setRights(u->rights);

    // A new password is typed twice, in every mode.
    ui->haslo2->show();
    ui->et_haslo2->show();
    // The note appears only outside Password mode, matching `validate`, which lets an edit leave
    // the password blank.
    showPasswordNote(mode() != ModePassword);
    ui->Edytuj->hide();
    ui->Zapisz->show();
    ui->Nowy->setText(CaptionManage);
    ui->et_naglowek_nowy->setText(mode() == ModePassword ? HeadingPassword : HeadingEdit);
    ui->PageControl1->setCurrentWidget(ui->A_Nowy);
    m_typing->reset();
}

void TF_Users::Odswiez_Users(users::Filter filter)
{
    BusyCursor busy;
    // A read that fails leaves the list and the users it shows as they were.
    const QList<users::User> listed = users::loadUsers(state().HEAD_ID.toInt(), filter);
    // `m_listed` is rebuilt in step with the rows, keyed by user id, and `editRow` looks up the
    // loaded user there.
    ListView::Filler fill(ui->Lista);
    m_listed.clear();
    for (const users::User& u : listed) {
        users_list::nameCells(fill.add(users_list::row(u)));
        m_listed.insert(u.id, u);
    }
}

// Linear search by the id column's text. It returns null when the row is gone, and `delete` on
// null does nothing.
QTreeWidgetItem* TF_Users::rowOf(int userId) const
{
    const QString text = QString::number(userId);
    for (int i = 0; i < ui->Lista->topLevelItemCount(); ++i) {
        if (ui->Lista->topLevelItem(i)->text(users_list::Id) == text)
            return ui->Lista->topLevelItem(i);
    }
    return nullptr;
}

void TF_Users::NowyClick()
{
    // The caption is "Zarządzaj", so this press goes back to the list. The list is read again only
    // when it has no rows, and `id` and `m_loaded` are cleared so nothing stays marked for
    // editing.
    if (ui->Nowy->text() != CaptionNew) {
        ui->GroupBox4->show();
        setWindowTitle(QStringLiteral("Zarządzaj użytkownikami..."));
        if (!rights::admin("USER"))
            return;
        setNameEditable(false);
        if (ui->Lista->topLevelItemCount() == 0)
            Odswiez_Users(filter());
        ui->Nowy->setText(CaptionNew);
        flaga = ModeList;
        id.reset();
        m_loaded.reset();
        ui->Edytuj->show();
        ui->Zapisz->hide();
        ui->PageControl1->setCurrentWidget(ui->A_zaz);
        return;
    }

    // Starts a new account: blocking is not offered, and the kind resets to the checked box before
    // the rights check.
    ui->ch_blok_user->setChecked(false);
    ui->ch_blok_user->hide();
    ui->GroupBox4->hide();
    setWindowTitle(QStringLiteral("Nowy użytkownik..."));
    setBold(ui->Grupa1, false);
    setColour(ui->Grupa1, QPalette::WindowText, Black);
    ui->user_gmina->setText(KindCaption);
    ui->user_gmina->setEnabled(true);
    ui->user_gmina->setChecked(true);
    applyKind();
    if (!rights::admin("USER"))
        return;
    fillUnits();
    // A unit already picked is kept. Only an empty box falls back to `state().nazwa`.
    if (ui->cmb_OSP->currentIndex() < 0)
        selectUnit(state().nazwa);
    setNameEditable(true);
    ui->haslo2->show();
    ui->et_haslo2->show();
    showPasswordNote(false);
    ui->et_naglowek_nowy->setText(HeadingNew);
    ui->PageControl1->setCurrentWidget(ui->A_Nowy);
    ui->Edytuj->hide();
    flaga = ModeNew;
    id.reset();
    m_loaded.reset();
    ui->Zapisz->show();
    // A new account's rights are always editable, whatever the last edited row left.
    setRightsGroupReadOnly(false);
    ui->Nowy->setText(CaptionManage);
    ui->Nazwa_user->clear();
    ui->Haslo->clear();
    ui->haslo2->clear();
    ui->Nazwa_user->setFocus();
    m_typing->reset();
}

void TF_Users::EdytujClick()
{
    // With no row selected, nothing happens. In single selection, the first selected row is the
    // only one.
    const QList<QTreeWidgetItem*> selected = ui->Lista->selectedItems();
    if (selected.isEmpty())
        return;
    editRow(selected.first());
}

void TF_Users::editRow(const QTreeWidgetItem* row)
{
    BusyCursor busy;
    setNameEditable(false);
    // `m_loaded` stays empty when the row's id is not in `m_listed`.
    id = row->text(users_list::Id).toInt();
    const auto listed = m_listed.constFind(*id);
    m_loaded = listed != m_listed.cend() ? std::optional<users::User>(*listed) : std::nullopt;
    ui->Nazwa_user->setText(row->text(users_list::Name));
    ui->Haslo->clear();
    ui->haslo2->clear();
    m_rowUnit = row->text(users_list::Unit);
    // Only "0" counts as not blocked. The colour is set by a direct call, because `toggled` fires
    // only when the checked state changes.
    ui->ch_blok_user->setChecked(row->text(users_list::Blocked) != QLatin1String("0"));
    ch_blok_userClick(ui->ch_blok_user->isChecked());

    // The built-in administrator cannot be blocked and its kind is fixed.
    const bool admin = row->text(users_list::Admin) == users_list::YesText;
    if (admin) {
        ui->user_gmina->setEnabled(false);
        ui->ch_blok_user->setChecked(false);
        ui->ch_blok_user->hide();
        ui->user_gmina->setText(AdministratorKindCaption);
    } else {
        ui->user_gmina->setText(KindCaption);
        ui->ch_blok_user->show();
        ui->user_gmina->setEnabled(true);
    }
    // Kind "N" selects the row's own unit. `selectUnit` sets `NIP` from it, or leaves `NIP` empty
    // if the unit is not in the box.
    if (row->text(users_list::U) == QLatin1String("N")) {
        NIP.clear();
        ui->user_gmina->setChecked(false);
        fillUnits();
        selectUnit(m_rowUnit);
    } else {
        ui->user_gmina->setChecked(true);
    }
    applyKind();
    // Must come after `applyKind`, which would show the unit box again.
    if (admin) {
        ui->et_osp->hide();
        ui->cmb_OSP->hide();
    }

    // Columns `FirstRight` to `FirstRight + 14` follow the panels' order: `YesText` gives 1 and
    // any other text gives 0. For the date locks, "0" gives 0 and any other text gives 1.
    std::array<int, 15> flags{};
    for (int i = 0; i < 15; ++i)
        flags[i] = row->text(users_list::FirstRight + i) == users_list::YesText ? 1 : 0;
    setRights(users_list::fromArray(flags,
                                    row->text(users_list::MemberDateLock) != QLatin1String("0") ? 1 : 0,
                                    row->text(users_list::EquipmentDateLock) != QLatin1String("0") ? 1 : 0));

    ui->haslo2->show();
    ui->et_haslo2->show();
    showPasswordNote(true);
    ui->Zapisz->show();
    ui->Nowy->setText(CaptionManage);
    ui->Edytuj->hide();
    // The administrator's rights are shown bold and read-only.
    setRightsGroupReadOnly(admin);
    setBold(ui->Grupa1, admin);
    ui->et_naglowek_nowy->setText(HeadingEdit);
    ui->PageControl1->setCurrentWidget(ui->A_Nowy);
    m_typing->reset();
}

void TF_Users::reject()
{
    // Asks only on the form page with unsaved typing. When the clerk declines to throw the typing
    // away, the window stays open.
    if (ui->PageControl1->currentWidget() == ui->A_Nowy && m_typing->typed() &&
        !unsaved_typing::mayThrowAway())
        return;
    QDialog::reject();
}

void TF_Users::ListaDblClick()
{
    // Edit mode lets `validate` accept a blank password for the row opened by the double click.
    flaga = ModeEdit;
    EdytujClick();
}

void TF_Users::setRights(const users::Rights& r)
{
    // `asArray` yields the fifteen flags in panel order. Each date lock is on when it is nonzero.
    const std::array<int, 15> flags = users_list::asArray(r);
    for (int i = 0; i < 15; ++i)
        m_panels[i]->setOn(flags[i] != 0);
    ui->Cz_block_data->setChecked(r.Cz_Lock_Data != 0);
    ui->Sp_block_data->setChecked(r.Sp_Lock_Data != 0);
}

users::Rights TF_Users::rightsFromPanels() const
{
    std::array<int, 15> flags{};
    for (int i = 0; i < 15; ++i)
        flags[i] = m_panels[i]->isOn() ? 1 : 0;
    return users_list::fromArray(flags, ui->Cz_block_data->isChecked() ? 1 : 0,
                                 ui->Sp_block_data->isChecked() ? 1 : 0);
}

void TF_Users::rightsPanelClick(int area, area_rights::Right right)
{
    // Reads the area's five panels, lets `afterClick` decide the new set, and writes all five
    // back. For example, area 2 covers panels 10 to 14.
    area_rights::States states{};
    for (int i = 0; i < 5; ++i)
        states[i] = m_panels[area * 5 + i]->isOn();
    states = area_rights::afterClick(states, right);
    for (int i = 0; i < 5; ++i)
        m_panels[area * 5 + i]->setOn(states[i]);
}

void TF_Users::applyKind()
{
    // The checked kind means no unit, so `NIP` is emptied. Otherwise an `NIP` already set is kept,
    // and only an empty one is taken from the box.
    const bool forMunicipality = ui->user_gmina->isChecked();
    setBold(ui->user_gmina, forMunicipality);
    ui->cmb_OSP->setVisible(!forMunicipality);
    ui->et_osp->setVisible(!forMunicipality);
    if (forMunicipality)
        NIP.clear();
    else if (NIP.isEmpty() && ui->cmb_OSP->currentIndex() >= 0)
        NIP = unitIdAt(ui->cmb_OSP->currentIndex());
}

void TF_Users::user_gminaClick()
{
    applyKind();
}

void TF_Users::cmb_OSPChange(int index)
{
    // `activated` fires only on the clerk's choice, so code that selects a unit sets `NIP` itself
    // through `selectUnit`.
    NIP = unitIdAt(index);
}

void TF_Users::ch_blok_userClick(bool checked)
{
    setColour(ui->ch_blok_user, QPalette::WindowText, checked ? Red : Black);
}

bool TF_Users::validate()
{
    // Checks run in order: blank fields first, then the unit, then one right per area. The first
    // failure stops the check.
    const std::optional<Mode> m = flaga;
    bool painted = false;
    const auto paintBlank = [&painted](QLineEdit* e) {
        if (!e->text().trimmed().isEmpty())
            return;
        setColour(e, QPalette::Base, Red);
        painted = true;
    };
    paintBlank(ui->Nazwa_user);
    // A blank new password would be stored; only an edit may leave the password as it is.
    if (m == ModeNew || m == ModePassword) {
        paintBlank(ui->Haslo);
        paintBlank(ui->haslo2);
    }
    if (painted) {
        required::warnEmpty(this);
        return false;
    }
    // Uses `isHidden` rather than `isVisible`: it reflects an explicit hide even before the window
    // shows.
    if (!ui->cmb_OSP->isHidden() && ui->cmb_OSP->currentIndex() < 0) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Wybierz Jednostkę..."),
                            QStringLiteral("Musisz wybrać Jednostkę OSP"));
        ui->cmb_OSP->setFocus();
        return false;
    }
    // Own password changes do not show the rights at all.
    if (m == ModePassword)
        return true;
    static const std::array<QString, 3> modules = {
        QStringLiteral("Członkowie"), QStringLiteral("Akcje - Wyjazdy"), QStringLiteral("Sprzęty")};
    // Every area needs at least one panel on. The first area with none is named and blinked.
    for (int area = 0; area < 3; ++area) {
        bool any = false;
        for (int i = 0; i < 5; ++i)
            any = any || m_panels[area * 5 + i]->isOn();
        if (any)
            continue;
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Wybierz pozioem dostępu"),
                            QStringLiteral("Nie wybrano żadnego poziomu dostępu (np. Dodawanie, Edycja, "
                                           "Zablokowane...) dla modułu ") +
                                modules[area]);
        blink(m_areas[area]);
        return false;
    }
    return true;
}

void TF_Users::blink(QGroupBox* group)
{
    // A different group still blinking is set back to white first. A repeated blink restarts the
    // count.
    if (m_blinking && m_blinking != group)
        setColour(m_blinking, QPalette::Window, White);
    m_blinking = group;
    m_ticks = 0;
    Timer_licznik.start();
}

void TF_Users::Timer_licznikTimer()
{
    // With no group left, the timer stops instead of ticking for nothing.
    if (!m_blinking) {
        Timer_licznik.stop();
        return;
    }
    ++m_ticks;
    const bool done = m_ticks >= BlinkTicks;
    setColour(m_blinking, QPalette::Window, !done && m_ticks % 2 == 1 ? LightRed : White);
    if (done) {
        Timer_licznik.stop();
        m_blinking = nullptr;
    }
}

void TF_Users::ZapiszClick()
{
    if (!validate())
        return;
    const std::optional<Mode> m = flaga;
    // Read once here, before any dialog or store.
    const QString typedPassword = ui->Haslo->text();

    if (m == ModePassword) {
        // `passwordsDiffer` decides whether to stop here.
        if (passwordsDiffer())
            return;
        if (!id) {
            refuse(QStringLiteral("Brak konta..."),
                   QStringLiteral("Nie znaleziono konta użytkownika: ") + ui->Nazwa_user->text(),
                   ui->Zamknij);
            return;
        }
        bool stored = false;
        {
            BusyCursor busy;
            // `setOwnPassword` also receives the signed-in user's administrator flag. A false
            // result goes to `userGone`.
            stored = users::setOwnPassword(*id, typedPassword, state().Czy_admin != 0);
        }
        if (!stored) {
            userGone();
            return;
        }
        // Accepting lets `change_passClick` announce the change once its owner is back.
        accept();
        return;
    }

    // New, List and Edit modes all store through `saveUser`.
    saveUser();
}

void TF_Users::Del_UserClick()
{
    const QList<QTreeWidgetItem*> selected = ui->Lista->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* row = selected.first();
    // The built-in administrator account is refused before any question is asked.
    if (row->text(users_list::Admin) == users_list::YesText) {
        Dialogs::Okno_Komunikatu(QStringLiteral("Konto wbudowane!"),
                                 QStringLiteral("Nie można usunąć wbudowanego konta: Administrator Gminy"),
                                 2);
        return;
    }
    if (Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięcie konta..."),
                            QStringLiteral("Czy na pewno chcesz usunąć konto: ") +
                                row->text(users_list::Name) + QStringLiteral("\r\nJednostka: ") +
                                row->text(users_list::Unit),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // The id is read before the confirmation question, which runs the event loop, so the row is
    // looked up again afterwards.
    const int userId = row->text(users_list::Id).toInt();
    bool deleted = false;
    {
        BusyCursor busy;
        deleted = users::deleteUser(userId);
    }
    // Either way he is not in the database any more. Found again: the question ran the event loop.
    m_listed.remove(userId);
    delete rowOf(userId);
    if (!deleted)
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrany użytkownik został już usunięty z bazy"));
}

// --- the main window's entries ------------------------------------------------------------------

void n_UserClick(QWidget* owner)
{
    // Administrator only. The form lives on the stack and is freed when `exec` returns.
    if (!rights::admin("USER"))
        return;
    TF_Users form(owner);
    form.prepareMode(ModeNew);
    form.exec();
}

void Order_UsersClick(QWidget* owner)
{
    if (!rights::admin("USER"))
        return;
    // The busy cursor covers building the window, including the column sizing, and is released
    // before `exec` so the modal window gets the normal cursor.
    auto busy = std::make_unique<BusyCursor>();
    TF_Users form(owner);
    form.prepareMode(ModeList);
    busy.reset();
    form.exec();
}

void change_passClick(QWidget* owner)
{
    // No rights check: any signed-in user may change their own password.
    auto busy = std::make_unique<BusyCursor>();
    TF_Users form(owner);
    form.prepareMode(ModePassword);
    busy.reset();
    // The form closes as the password is stored; the owner's window tells it once it is back.
    if (form.exec() == QDialog::Accepted)
        accessible::sayOnReturn(owner, QStringLiteral("Hasło zostało zmienione"));
}
