#pragma once

#include <QColor>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>
#include <utility>

class QAbstractButton;
class QDate;
class QLabel;
class QWidget;

// What the record editors (members, equipment) share: `flaga`, which tells a new record from a
// stored one, the mark of the program filling the form, the fold buttons on the corners of the group
// boxes, the reminders' countdown labels and the focus aids of the fields. One lives in each editor
// window, which destroys it before its controls; the window's parts are handed it.
class RecordEditor : public QObject
{
    Q_OBJECT
public:
    explicit RecordEditor(QObject* parent = nullptr);

    // A new record until it is stored or a stored one is loaded.
    bool isNew() const { return flaga == Flag::New; }
    void setNew(bool isNew) { flaga = isNew ? Flag::New : Flag::Stored; }
    // Reminders are switched on in the settings.
    static bool remindersOn();

    // While the program fills the form, its edits are not the user's changes.
    bool filling() const { return m_filling; }
    void setFilling(bool on) { m_filling = on; }
    // An edit of the user: changed(), unless the form is being filled.
    void markChanged();

    // `button` rides on the top right corner of `box`, whatever its size.
    void addFold(QAbstractButton* button, QWidget* box);
    // "X" folds `content` away, "O" shows it again.
    static void togglePanel(QAbstractButton* button, QWidget* content);
    // A folded panel is unfolded as a click on its button does.
    static void unfold(QAbstractButton* button);

    // The days left to `date` in navy, or the days since it in red once it has passed.
    static void setCountdown(QLabel* label, const QDate& date, const QString& expiredHead,
                             const QString& pendingHead);
    static void clearCountdown(QLabel* label, const QColor& colour);

    // The backgrounds of a field in and out of focus; none leaves the background alone.
    struct Look
    {
        std::optional<QColor> in;
        std::optional<QColor> away;
    };
    // A field taking the focus gets its `in` background and a blue label. Leaving it calls `left`,
    // or restore() when there is none; leaving the window (for a message box, a popup) is not
    // leaving the field.
    void watch(QWidget* field, const Look& look, std::function<void()> left = {});
    // The field's looks out of focus: its `away` background and a black label.
    void restore(QWidget* field) const;
    void restoreAll() const;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Field
    {
        QWidget* widget;
        Look look;
        std::function<void()> left;
    };
    const Field* field(const QObject* widget) const;

    enum class Flag { New, Stored };
    Flag flaga = Flag::New;
    bool m_filling = false;
    QList<Field> m_fields;
    QList<std::pair<QWidget*, QAbstractButton*>> m_folds;
};
