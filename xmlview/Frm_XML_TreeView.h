#pragma once

#include "XmlTree.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <memory>

class QMenu;
class QThread;

namespace Ui {
class TF_XML_TreeView;
}

// The viewer window of XmlGlance: one XML file as a tree of elements and attributes and, on the
// second page, as the indented text copy of that tree. Files are read on a worker thread, so the
// window keeps painting and shows the progress while a large file loads.
class TF_XML_TreeView : public QDialog
{
    Q_OBJECT
public:
    explicit TF_XML_TreeView(QWidget* parent = nullptr);
    ~TF_XML_TreeView() override;

    // The program's command line without the program name: the first argument, when it names an
    // existing file, is loaded when the window shows; the rest is ignored.
    void useArguments(const QStringList& arguments);

    // The file the window shows or loads; empty before the first.
    const QString& shownFile() const { return plik; }
    bool isLoading() const { return m_worker != nullptr; }
    const xmlview::XmlTree* tree() const { return m_model->tree(); }
    QString textCopyPath() const;

    // Prints into this PDF file instead of the default printer (tests, or a user without a printer).
    void setPdfOutput(const QString& path) { m_pdfOutput = path; }

signals:
    void loadFinished(bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    // Handlers with the names of their controls.
    void Laduj_XMLClick();
    void Zapisz_XMLClick();
    void drukuj_XMLClick();
    void rozwin_drzewoClick();
    void zwin_drzewoClick();
    void szukaj_XMLClick();
    // "Anuluj" while a file loads: the reading stops and the window stays empty.
    void cancelLoad();

private:
    void dropFiles(const QStringList& paths);

    // Who asked for the file decides how a failed read is reported.
    enum class Entry { Shown, Opened, Dropped };

    void load(Entry entry);
    void loadDone(Entry entry);
    void setBusy(bool busy);
    void resetSearch();
    void searchFrom(int from);
    void markInText();
    void fillText();
    void pageChanged(int page);
    bool onTextPage() const;
    QString printableText() const;

    std::unique_ptr<Ui::TF_XML_TreeView> ui;
    xmlview::XmlTreeModel* m_model;
    QMenu* menu_xml;
    QString plik;
    bool m_shownOnce = false;
    bool m_textFilled = false;

    QString m_phrase;
    int m_position = 0; // the node after the last hit; 0 = no search running

    QThread* m_worker = nullptr;
    std::shared_ptr<xmlview::LoadResult> m_result;
    std::atomic<int> m_progress{0};
    std::atomic<bool> m_cancel{false};
    QTimer m_progressTimer;
    QString m_pdfOutput;
};
