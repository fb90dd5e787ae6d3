#pragma once

#include <QIcon>

// The main window's shared image list `ImageList1`: lists, trees, pop-up menus and buttons name
// their pictures by its index. The pictures are 16-pixel PNGs built into the program; an index
// the list does not hold gives a null icon.
QIcon imageList(int index);
