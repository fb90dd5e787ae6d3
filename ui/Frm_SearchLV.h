#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

class PageList;
class QLineEdit;
namespace Ui {
class TF_SearchLV;
}

namespace search_list {

// The text a page's quick-search field shows while nothing is typed in it.
QString placeholder();

// The list pages with a quick search, for their "nothing to filter" texts.
enum class ListPage { Members, Equipment, Competitions, Actions, Log };
QString emptyListText(ListPage page);

} // namespace search_list

// The search in a list: finds the columns of the source list in which the phrase occurs (the
// list's rule, PageList::matches) and, on "Zastosuj", keeps only the rows whose chosen column
// contains it. Only the rows on the screen go; the page's next load shows all of them again.
class TF_SearchLV : public QDialog
{
    Q_OBJECT
public:
    explicit TF_SearchLV(QWidget* parent = nullptr);
    ~TF_SearchLV() override;

    // The caller's list; set before the dialog is shown.
    PageList* Lista_zrodlowa = nullptr;

    // Enter in a page's quick-search field: ignored for the placeholder or a blank text; an empty
    // list is reported with `emptyListText` ("Brak danych..."); otherwise the list is switched to
    // multiple selection (for good) and searched in the dialog, owned by `parent`. True when the
    // list was filtered.
    static bool search(PageList* list, const QString& phrase, const QString& emptyListText, QWidget* parent);
    static bool search(PageList* list, const QString& phrase, search_list::ListPage page, QWidget* parent);

    // Makes `field` a page's quick-search field for `list`: it shows the grey placeholder while it
    // has no focus, starts empty and black on entering, and Enter runs search().
    static void attachQuickSearch(QLineEdit* field, PageList* list, search_list::ListPage page,
                                  QWidget* parent);

    // The phrase searched for; set before the dialog is shown.
    void setPhrase(const QString& phrase) { fraza = phrase; }
    const QString& phrase() const { return fraza; }
    bool searching() const { return m_running; }

signals:
    // The search pass has run to its end (found, not found or stopped).
    void searched();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    // The button: "STOP" while searching, "Zastosuj" with results, "Anuluj" without.
    void AnulujClick();
    void apply();

private:
    std::unique_ptr<Ui::TF_SearchLV> ui;
    void start();
    void searchSlice();
    void finish();
    void nextColumn();

    QString fraza;
    QTimer m_timer;
    bool m_started = false;
    bool m_running = false;
    bool m_stop = false;
    bool m_closeWhenDone = false;
    int m_column = 0;
    int m_row = 0;
};
