#pragma once

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
namespace Ui {
class TF_about;
}

// The about box: version and build, the distributor and the maker, and the producer view that
// shows the hidden maintenance entry of the main menu.
class TF_about : public QDialog
{
    Q_OBJECT
public:
    // `producerEntry` is the main menu's hidden maintenance entry; its visibility is the producer view.
    TF_about(QWidget* parent, const QString& nipId, QAction* producerEntry);
    ~TF_about() override;

    QString versionLine() const;
    QString buildLine() const;

    // The build number from a build line " Kompilacja (Build): 2343"; 0 when it holds none.
    static int buildNumber(const QString& buildLine);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int r) override;

private slots:
    void et_dyskDblClick();
    void WylogujClick();

private:
    bool producerOn() const;
    void paintLinks(QLabel* hovered);
    void openLink(QLabel* link);

    std::unique_ptr<Ui::TF_about> ui;
    QAction* m_producerEntry;
    QList<QLabel*> m_links;
};
