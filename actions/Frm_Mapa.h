#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class WebView;
namespace Ui {
class TF_Mapa;
}

// "Mapa akcji - wyjazdów": the addresses of memoAddress as markers on the map page. The page is the
// program's own text; the window drives it only through the page's script functions.
class TF_Mapa : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Mapa(QWidget* owner);
    ~TF_Mapa() override;

    // The map page; null when the browser module cannot be loaded, and a message stands in its place.
    WebView* WebBrowser1 = nullptr;
    // Places the markers once, a second after the window is shown.
    QTimer Timer1;

    // Every caller's way: the window over `owner` with one address line per marker, modally.
    static void open(QWidget* owner, const QStringList& lines);

    void FormActivate();
    void Timer1Timer();
    void PokazClick();
    void cmb_styleChange();
    void CheckBoxTrafficClick();
    void CheckBoxBicyclingClick();
    void CheckBoxStreeViewClick();

    // The page has loaded and has answered every call asked of it so far.
    bool idle() const { return m_loaded && m_passes.isEmpty(); }

signals:
    // The page has answered the last call asked of it.
    void becameIdle();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TF_Mapa> ui;
    // Calls run one after another once the page has loaded. A call the page rejects shows its error
    // and drops the rest of its pass; `done` runs after the last call of a pass that went through.
    struct Pass
    {
        QStringList scripts;
        std::function<void()> done;
    };
    void runPass(const QStringList& scripts, std::function<void()> done = {});
    void runNext();
    void layerClick(QWidget* box, bool on, const QString& onCall, const QString& offCall);

    QList<Pass> m_passes;
    bool m_loaded = false;
    bool m_waiting = false; // a call is out and its answer not yet in
};
