#pragma once

#include <QObject>

#include <functional>

class PageList;

// Keys of a page list: Enter opens the selected row, Del deletes it, and a typed character that
// `jumps` accepts selects the first row from the top whose text in `column` begins with it (both in
// capitals) and places it 50 pixels below the top of the list; such a key is swallowed whether a row
// was found or not. Other keys, and keys with Ctrl, Alt or Meta, are left to the list.
class ListKeys : public QObject
{
public:
    ListKeys(PageList* list, int column, std::function<bool(QChar)> jumps, std::function<void()> open,
             std::function<void()> remove);

    // Whether the character's Windows-1250 code lies from "A" to "ż" (0x41 to 0xBF).
    static bool inLetterRange(QChar c);
    // The first row whose text in `column` begins with the character, both in capitals; -1 for none.
    static int firstBeginningWith(const PageList* list, int column, QChar c);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    PageList* m_list;
    int m_column;
    std::function<bool(QChar)> m_jumps;
    std::function<void()> m_open;
    std::function<void()> m_remove;
};
