#pragma once

#include <QObject>

#include <functional>

class QAbstractItemModel;
class QAbstractItemView;

// Keys of a list: Enter and a double click open the selected row, Del deletes it, and, where the
// list jumps, a typed character that `jumps` accepts selects the first row from the top whose text
// in `column` begins with it (both in capitals) and places it 50 pixels below the top of the list;
// such a key is swallowed whether a row was found or not. Other keys, and keys with Ctrl, Alt or
// Meta, are left to the list.
class ListKeys : public QObject
{
public:
    // A list that opens and deletes but does not jump.
    ListKeys(QAbstractItemView* list, std::function<void()> open, std::function<void()> remove);
    ListKeys(QAbstractItemView* list, int column, std::function<bool(QChar)> jumps,
             std::function<void()> open, std::function<void()> remove);

    // Enter and Del act with Ctrl, Alt or Meta held as well; a typed character still jumps only
    // without them.
    void takeModifiedKeys() { m_modifiedKeys = true; }

    // From now on, in every window: the Menu key and Shift+F10 open the context menu of the focused
    // list as a right click does, placed at its current row, or at its top-left corner when it has
    // none, and the menu starts on its first entry, which a screen reader then reads. Lists without a
    // context menu keep the keys.
    static void openMenusFromKeys();

    // From now on, in every window: a list of rows that takes the focus from the keyboard makes its
    // current row (the first one when it has none) the selected one, so that what acts on the chosen
    // row (Enter, Del, the buttons a choice enables) acts on the row the user is on, and a screen
    // reader hears that row. A click chooses its own row.
    static void selectCurrentOnFocus();

    // Whether the character's Windows-1250 code lies from "A" to "ż" (0x41 to 0xBF).
    static bool inLetterRange(QChar c);
    // The first row whose text in `column` begins with the character, both in capitals; -1 for none.
    static int firstBeginningWith(const QAbstractItemModel* model, int column, QChar c);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void jumpTo(int row);

    QAbstractItemView* m_list;
    int m_column;
    std::function<bool(QChar)> m_jumps;
    std::function<void()> m_open;
    std::function<void()> m_remove;
    bool m_modifiedKeys = false;
};
