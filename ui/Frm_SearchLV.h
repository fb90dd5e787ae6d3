#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

class QLineEdit;
class QProgressBar;
class QTreeWidget;
namespace Ui {
class TF_SearchLV;
}

namespace searchlv {

// The text a page's quick-search field shows while nothing is typed in it.
QString placeholder();

// The list pages with a quick search, for their "nothing to filter" texts.
enum class Strona { Czlonkowie, Sprzet, Zawody, Akcje, Logi };
QString pustaLista(Strona strona);

// The search rule: the cell contains the phrase, both lower-cased; the phrase is not trimmed.
bool zawiera(const QString& komorka, const QString& fraza);

// Removes from the list every top-level row whose cell in `kolumna` (0 = the row's caption) does
// not contain the phrase; the other rows stay, in their order. The bar, when given, advances once
// per row. Returns the number of rows kept.
int filtruj(QTreeWidget* lista, int kolumna, const QString& fraza, QProgressBar* pasek = nullptr);

} // namespace searchlv

// The search in a list: finds the columns of the source list in which the phrase occurs and, on
// "Zastosuj", keeps only the rows whose chosen column contains it. Only the rows on the screen go;
// the page's next load shows all of them again.
class TF_SearchLV : public QDialog
{
    Q_OBJECT
public:
    explicit TF_SearchLV(QWidget* parent = nullptr);
    ~TF_SearchLV() override;

    std::unique_ptr<Ui::TF_SearchLV> ui;
    // The caller's list; set before the dialog is shown.
    QTreeWidget* Lista_zrodlowa = nullptr;

    // Enter in a page's quick-search field: ignored for the placeholder or a blank text; an empty
    // list is reported with `pustaLista` ("Brak danych..."); otherwise the list is switched to
    // multiple selection (for good) and searched in the dialog, owned by `parent`. True when the
    // list was filtered.
    static bool szukaj(QTreeWidget* lista, const QString& fraza, const QString& pustaLista, QWidget* parent);
    static bool szukaj(QTreeWidget* lista, const QString& fraza, searchlv::Strona strona, QWidget* parent);

    // Makes `pole` a page's quick-search field for `lista`: it shows the grey placeholder while it
    // has no focus, starts empty and black on entering, and Enter runs szukaj().
    static void polaczPoleSzukania(QLineEdit* pole, QTreeWidget* lista, searchlv::Strona strona,
                                   QWidget* parent);

    // The button: "STOP" while searching, "Zastosuj" with results, "Anuluj" without.
    void AnulujClick();
    void Zastosuj();
    bool szuka() const { return m_running; }

signals:
    // The search pass has run to its end (found, not found or stopped).
    void przeszukano();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void start();
    void przeszukajCzesc();
    void zakoncz();
    void nastepnaKolumna();

    QTimer m_timer;
    bool m_started = false;
    bool m_running = false;
    bool m_stop = false;
    bool m_closeWhenDone = false;
    int m_column = 0;
    int m_row = 0;
    bool m_columnStarted = false;
};
