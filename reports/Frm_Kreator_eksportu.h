#pragma once

#include "ExportSheets.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <memory>

class ClickLabel;
class PageList;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;

namespace Ui {
class TF_Kreator_eksportu;
}

// "Kreator eksportu danych": writes the members, the equipment or the actions of a list of the main
// window into a new spreadsheet file with the columns the user ticks, and opens it in the desktop's
// spreadsheet application. Every export is a file of its own in tmp_obj that the user keeps.
class TF_Kreator_eksportu : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Kreator_eksportu(QWidget* owner = nullptr);
    ~TF_Kreator_eksportu() override;

    // The main window's handler of the "K. Eksportu" buttons: page 0 members, 1 equipment,
    // 2 actions. An empty list is refused with a message; otherwise the wizard opens modally on that
    // page and reads `list` itself while it exports.
    static void openFor(QWidget* owner, int page, const PageList* list);

    // Shows the page of a kind and exports the rows of `list`.
    void prepare(int page, const PageList* list);

    // True when a check box of the current page's groups is ticked.
    bool Zaznaczone_obj() const;
    // The colour index of the chosen panel, used for every second row while ch1 is ticked.
    int bandIndex() const { return indeks; }

    // The files the exports of this wizard wrote, oldest first.
    const QStringList& exportedFiles() const { return m_files; }

    // The colour index of each panel.
    static int colourIndexOf(const QString& panel);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    // Writes the current page's sheet into a new file and opens it.
    void EksportyujClick();
    // Shows or hides the colour panels with ch1.
    void ch1Click();

private:
    std::unique_ptr<Ui::TF_Kreator_eksportu> ui;
    // The band colour of a clicked panel.
    void chooseColour(QFrame* panel);
    export_sheets::Kind currentKind() const;
    // The check boxes of a kind's page, in the order of its fields.
    QList<QCheckBox*> boxes(export_sheets::Kind kind) const;
    QList<QGroupBox*> groupsOf(export_sheets::Kind kind) const;
    QList<QFrame*> colourPanels() const;
    // Ticks or clears every check box of a group.
    void tickGroup(QGroupBox* group, bool on);

    int indeks = 35;
    const PageList* m_list = nullptr;
    QStringList m_files;
    // The "Zaznacz wszystko" / "Odznacz wszystko" links and the group each acts on.
    QList<std::pair<ClickLabel*, std::pair<QGroupBox*, bool>>> m_links;
};
