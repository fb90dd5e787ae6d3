#pragma once

#include "ListTable.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

namespace Ui {
class TF_Export;
}

// The slide that moves controls of a wizard off to the right, one step after another.
class TAnimacja
{
public:
    TAnimacja(int pause, int limit, int step);
    void Dodaj_kontrolke(QWidget* control);
    // Moves each control right by the step, pausing after each move, until a control's left edge
    // reaches the limit.
    void Animuj();

private:
    int m_limit;
    int m_pause;
    int m_step;
    QList<QPointer<QWidget>> m_controls;
};

// "Drukuj / Eksportuj...": prints a list or saves it as HTML, a text document, a spreadsheet, XML or
// text, or writes one chosen column as text.
class TF_Export : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Export(QWidget* owner = nullptr);
    ~TF_Export() override;

    // The caller's part: the header of the output and a copy of the list.
    void setHeader(const QString& header);
    void setList(const ListTable& list);
    const ListTable& list() const { return m_list; }

    // Opens the dialog modally over `owner` for the list under the header and frees it after it
    // closes. The caller has already refused an empty list with its own message.
    static void showFor(QWidget* owner, const ListTable& list, const QString& header);

    // The callers' way in: an empty list is refused with the standard "Brak danych..." message,
    // any other goes to showFor.
    static void exportList(QWidget* owner, const ListTable& list, const QString& header);

    void Dalej_exportClick();
    void Cofnij_exportClick();
    void SpeedButton1Click();
    void cmb_formatChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TF_Export> ui;
    void r_exportClick();
    void r_drukujClick();
    void chooseFormat();
    void slideAway(QWidget* control, int left);
    void exportChosenFormat();
    void exportColumn();
    bool run(const std::function<void()>& work);

    ListTable m_list;
    QString m_nextCaption; // the Next button's caption before it became "OK"
    bool m_busy = false;
};
