#pragma once

#include "Page.h"

#include <memory>
#include <optional>

class PageList;
class QProgressBar;
namespace db {
struct Statement;
}
namespace ActionList {
struct Filter;
using Query = db::Statement;
enum class Style;
} // namespace ActionList
namespace Ui {
class ActionsPage;
}

// The callouts of the active unit: the list by year, date range, kind or letter, the openers of the
// action editor, the delete of an action, and the list of actions to show on the map.
class ActionsPage : public Page
{
    Q_OBJECT
public:
    explicit ActionsPage(QWidget* parent = nullptr);
    ~ActionsPage() override;

    // The side panel's group: shows the page, loading the list while it is empty or was never
    // loaded for the active unit.
    void open();
    PageList* list() const;

    // Fills Lista_akcji for the filters of the page: the working year ("Wszystkie dane") or the
    // departure dates between the two pickers, of the kind chosen in the kind filter or of all.
    void Zaladuj_Akcje(QProgressBar* bar);
    // The filter Zaladuj_Akcje loads with.
    ActionList::Filter currentFilter() const;

    void odswiez_akcjaClick();
    void Lista_typy_akcjiChange();
    void Lista_alf_akcjeClick();
    void r_akcje_datyClick();
    void r_akcje_wszClick();
    void nowa_akcja2Click();
    void edytuj_akcjaClick();
    void usun_akcjaClick();
    void Stat_matClick();

    // The action editor has saved action `id`: a new one gets its row at the end of the list and the
    // desktop counts are refreshed; an existing one opened from row `item` (-1: from no row) has that
    // row rewritten from its stored record. The row shows `typedAddress`, when given, as the editor
    // had it; a reload of the list shows the stored address in capitals.
    void actionSaved(int item, int id, bool isNew, const std::optional<QString>& typedAddress = std::nullopt);

    QLineEdit* searchEdit() const override;
    void leave() override;
    // Option 5 ("Lista wyjazdów") reloads the list and shows the page.
    // They reach the page through the shell, so the page need not exist yet.
    static QList<tasks::Task> taskRows();
    QList<tasks::Task> tasks() override { return taskRows(); }
    void fitColumns(int width, int height) override;

    // The kind filter back to its one item "WSZYSTKIE AKCJE".
    void resetKindFilter();
    // The map list (Lista_Mapa): copies of up to MapMaximum rows of the actions list, shown together
    // on the map.
    static constexpr int MapMaximum = 12;
    void MapaClick();
    void multiClick();
    void Listaakcji1Click();
    void DodajakcjdomapyMax121Click();
    void Pokanamapie1Click();
    void UsuakcjDel1Click();
    void Zamknij_mapaClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::unique_ptr<Ui::ActionsPage> ui;
    // `kind`: the one kind the rows must be of (ActionList::kindAlone), or empty.
    void load(const ActionList::Query& z, ActionList::Style style, QProgressBar* bar,
              const QString& kind = {});
    // Adds the kinds not yet in the kind filter, each in its sorted place.
    void addKinds(const QStringList& kinds);
    void enableButtons();
    bool multiSelecting() const;
    void setMultiSelecting(bool on);
    void writeMapStatus();
    // Gives the columns whose texts are cut the width that others spare (ActionList::shareWidths).
    void shareColumnWidths();
    int m_fitWidth = 0;

    // Whether the list holds a load of the active unit; a row added by the editor alone is no load.
    bool m_loaded = false;
};
