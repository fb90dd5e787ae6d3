#pragma once

#include "Page.h"

#include <QColor>

#include <memory>

class PageList;
namespace Ui {
class LogPage;
}

// The activity log of the managing account: its rows by day, period or month, coloured by the kind
// of object, searched and exported.
class LogPage : public Page
{
    Q_OBJECT
public:
    explicit LogPage(QWidget* parent = nullptr);
    ~LogPage() override;

    PageList* list() const;
    QLineEdit* searchEdit() const override;

    // Offers the data years in the year filter once, with the working year chosen.
    void offerYears(const QStringList& years, const QString& workingYear);

    // Option 35 "Zapisy logów": the page, its list loaded while it is empty.
    void Logs_PCClick();
    // Loads the rows of the chosen filter.
    void Szukaj_LogiClick();
    void filtry_logClick();
    void Anuluj_logiClick();
    void r_logi_dzisClick();
    void r_mies_logiClick();
    void eksport_logiClick();

    // The text colour of a list row; invalid for the list's own.
    QColor rowColour(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::unique_ptr<Ui::LogPage> ui;
    void openFilters(bool open);
};
