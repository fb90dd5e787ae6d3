/*
 * A file-level pointer holds the shell built last. A destructor clears it only while it still
 * points to that shell. pageOfType compares each page's exact dynamic type, so a subclass does not
 * match.
 */
#include "Shell.h"

#include "Page.h"

#include <QMainWindow>

namespace {

Shell* g_shell = nullptr;

} // namespace

Shell* Shell::get()
{
    return g_shell;
}

Shell::Shell()
{
    g_shell = this;
}

Shell::~Shell()
{
    if (g_shell == this)
        g_shell = nullptr;
}

QWidget* Shell::parentWindow()
{
    return g_shell ? g_shell->window() : nullptr;
}

Page* Shell::pageOfType(const std::type_info& type) const
{
    for (Page* p : pages()) {
        if (typeid(*p) == type)
            return p;
    }
    return nullptr;
}
