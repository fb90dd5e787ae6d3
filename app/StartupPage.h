#pragma once

#include "Page.h"

#include <memory>

class QColor;
class QProgressBar;
namespace Ui {
class StartupPage;
}

// The page shown while the program connects and loads its data, and after a failed connection.
class StartupPage : public Page
{
    Q_OBJECT
public:
    explicit StartupPage(QWidget* parent = nullptr);
    ~StartupPage() override;

    // The connection's outcome in Label1, in `colour`.
    void setCaption(const QString& label, const QColor& colour);
    // The loading group (GroupBox1) with its two bars.
    void setLoadingVisible(bool visible);
    // Stage `stage` of the nine of the data load, described by `what`; the step bar starts empty.
    void setStage(int stage, const QString& what);
    // The stage bar (Pasek) and the bar of the steps within a stage (Pasek2).
    QProgressBar* stageBar() const;
    QProgressBar* stepBar() const;

private:
    std::unique_ptr<Ui::StartupPage> ui;
};
