/*
 * Stands in for the program's shell in page benchmarks: the constructor points the program folder
 * at the benchmark's database and builds a hidden progress panel, start shows the page, opens the
 * hosted connection and sets the active unit, and timeLoad times a load through the model's reset
 * signal.
 */
#include "BenchShell.h"

#include "BenchDatabase.h"
#include "Connections.h"
#include "Page.h"
#include "PageList.h"
#include "WorkingState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QVBoxLayout>

namespace bench {

ShellWindow::ShellWindow(const QString& database)
{
    bench::writeProgramFolder(m_home, database);
    m_panel = new QFrame(this);
    m_panel->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(m_panel);
    layout->addWidget(m_caption = new QLabel(m_panel));
    layout->addWidget(m_bar = new QProgressBar(m_panel));
    m_panel->hide();
}

void ShellWindow::start(Page* page, const QString& nip)
{
    m_page = page;
    setCentralWidget(page);
    m_panel->raise();
    resize(1400, 900);
    show();
    QString error;
    if (!connections::openHosted(&error))
        fail(error);
    state().Polaczono = 1;
    state().NIP_ID = nip;
    state().unitActive = true;
    QApplication::processEvents();
}

ShellWindow::Timing ShellWindow::timeLoad(PageList* list, const std::function<void()>& load)
{
    // The window is idle before each load, as it is when the user asks for the list.
    QApplication::processEvents();
    ListModel* model = list->listModel();
    Timing l;
    QElapsedTimer clock;
    // Only the first reset that brings rows counts, since painted stays -1 until then; empty
    // resets and any later ones are ignored.
    const QMetaObject::Connection reset = QObject::connect(model, &QAbstractItemModel::modelReset, [&] {
        if (l.painted < 0 && model->rowCount() > 0) {
            l.filled = clock.nsecsElapsed();
            // repaint paints at once, so painted covers layout and painting as well as the fill.
            list->viewport()->repaint();
            l.painted = clock.nsecsElapsed();
        }
    });
    clock.start();
    load();
    // The lambda holds references to this frame's locals, so it must not outlive the call.
    QObject::disconnect(reset);
    if (l.painted < 0)
        fail(QStringLiteral("the list stayed empty"));
    return l;
}

void ShellWindow::showProgressPanel(const QString& caption)
{
    // As the program's shell does: the panel over the page, painted at once.
    m_caption->setText(caption);
    // A 60 px band 30 px in from each side, just above the middle: in a 900 px window it starts at
    // y = 390.
    m_panel->setGeometry(30, height() / 2 - 60, width() - 60, 60);
    m_panel->raise();
    m_panel->show();
    m_panel->repaint();
}

void ShellWindow::hideProgressPanel()
{
    m_panel->hide();
}

} // namespace bench
