/*
 * Builds the program's modal message dialog: a coloured band with a style icon on the left, and on
 * the right a bold title, the wrapped message and a row of buttons. lookOf maps the kind to an
 * icon and a band colour. isQuestion chooses between a single OK button and a Tak/Nie pair. Each
 * button ends the dialog with done(), and that value is what exec() returns.
 */
#include "MessageWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

struct KindLook
{
    QStyle::StandardPixmap icon;
    const char* band; // colour of the band behind the icon
};

// Kinds 0 to 4 each have their own look; 5, and any value outside 0 to 5, shows the question icon
// on blue.
KindLook lookOf(int kind)
{
    switch (kind) {
    case 0:
        return {QStyle::SP_MessageBoxInformation, "#2f6fb0"};
    case 1:
        return {QStyle::SP_MessageBoxWarning, "#c98a00"};
    case 2:
        return {QStyle::SP_MessageBoxCritical, "#b02a2a"};
    case 3:
        // The title bar's close cross is drawn for a few pixels only; the dialog's close icon has
        // the band's size.
        return {QStyle::SP_DialogCloseButton, "#5a5a5a"};
    case 4:
        return {QStyle::SP_TrashIcon, "#b02a2a"};
    default:
        return {QStyle::SP_MessageBoxQuestion, "#2f6fb0"};
    }
}

} // namespace

MessageWindow::MessageWindow(const QString& caption, const QString& text, int kind, notices::OpensOn opensOn,
                             QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MessageWindow"));
    setWindowTitle(caption);
    setModal(true);
    const KindLook look = lookOf(kind);

    auto* band = new QLabel(this);
    band->setObjectName(QStringLiteral("ikona"));
    band->setFixedWidth(72);
    band->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    band->setContentsMargins(0, 16, 0, 0);
    // The colour goes into a style sheet on this label only, so it fills the label behind the
    // icon, which sits 16 pixels below its top.
    band->setStyleSheet(QStringLiteral("background:%1;").arg(QLatin1String(look.band)));
    band->setPixmap(style()->standardIcon(look.icon).pixmap(40, 40));

    auto* title = new QLabel(caption, this);
    title->setObjectName(QStringLiteral("tytul"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    title->setFont(f);

    // Windows line ends are cut to single newlines before the label gets the text.
    auto* body = new QLabel(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    body->setObjectName(QStringLiteral("tresc"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setMinimumWidth(360);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* byDefault = nullptr;
    if (isQuestion(kind)) {
        auto* yes = new QPushButton(QStringLiteral("Tak"), this);
        yes->setObjectName(QStringLiteral("Tak"));
        auto* no = new QPushButton(QStringLiteral("Nie"), this);
        no->setObjectName(QStringLiteral("Nie"));
        connect(yes, &QPushButton::clicked, this, [this] { done(1); });
        // Nie, OK and closing the dialog with Escape or the title bar all give 0, the same value
        // QDialog's reject gives; only Tak gives 1.
        connect(no, &QPushButton::clicked, this, [this] { done(0); });
        buttons->addWidget(yes);
        buttons->addWidget(no);
        byDefault = opensOn == notices::OpensOn::Yes ? yes : no;
    } else {
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("OK"));
        connect(ok, &QPushButton::clicked, this, [this] { done(0); });
        buttons->addWidget(ok);
        byDefault = ok;
    }
    // The window opens on its default button, so that Return and Enter answer what it is, whichever
    // button they press.
    byDefault->setDefault(true);
    byDefault->setFocus();

    auto* right = new QVBoxLayout;
    right->setContentsMargins(16, 14, 16, 12);
    right->addWidget(title);
    right->addSpacing(6);
    right->addWidget(body, 1);
    right->addSpacing(10);
    right->addLayout(buttons);

    // The band keeps its fixed width and the right column takes any extra width; inside that
    // column, the message takes any extra height.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(band);
    outer->addLayout(right, 1);
    setStyleSheet(QStringLiteral("MessageWindow{background:white;}"));
}
