#pragma once

#include <QObject>

#include <functional>

class QComboBox;
class QWidget;

// The keys the forms share, in one filter on the form: it sees the key presses that none of the
// form's controls took. F1, whatever the modifiers, opens the form's help; Return or Enter moves on
// to the next field as Tab does, from the widgets the form names.
class FormKeys : public QObject
{
public:
    // Installs itself on `form`, which owns it; F1 calls `help`.
    FormKeys(QWidget* form, std::function<void()> help);

    // Return or Enter moves on from the focused widget where `walks` says so of it; elsewhere the
    // form's own keys have it (its default button).
    void walkOnEnter(std::function<bool(QWidget* focused)> walks);

    // Moves the focus on from `form` as Tab does.
    static void focusNext(QWidget* form);

    // Tab and Shift+Tab leave every multi-line text field of the program for the next or previous
    // control, as they leave a line, instead of typing a tab; once, where the program starts.
    static void tabLeavesTextAreas();

    // From now on, in every window: Return or Enter on a focused push or tool button presses it, as
    // Space does, whether or not the button is the window's default. Check boxes and radio buttons
    // keep the keys. Once, where the program starts.
    static void enterPressesButtons();

    // From now on, in every window: Down on an editable combo that holds no text opens its list, as
    // Alt+Down does. Once, where the program starts.
    static void downOpensEmptyCombos();

    // From now on, in every window, the open list of a combo box: each entry the keys reach (arrows,
    // letters) is told as the focus moving onto it, and Tab or Shift+Tab choose the entry as Return
    // does and move on to the next or previous field. Qt's list tells nothing a screen reader speaks
    // and leaves Tab unused. Once, where the program starts.
    static void openListsTellAndTab();

    // The arrow keys, Page Up/Down, Home and End, and letters typed (to the entry they begin), browse
    // the closed combo's entries without choosing one: its `activated` (what a form does on a choice, such as
    // moving on) comes only with Enter, a choice in the open list, or leaving the combo on another entry than
    // it was entered with.
    static void browseBeforeChoosing(QComboBox* combo);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* m_form;
    std::function<void()> m_help;
    std::function<bool(QWidget*)> m_walks;
};
