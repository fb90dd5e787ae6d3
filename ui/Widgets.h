#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QListWidget;
class QWidget;

// Calls a function on a left click of a widget that has no click of its own. `consume` keeps the
// click from the widget.
class ClickFilter : public QObject
{
public:
    ClickFilter(QWidget* target, std::function<void()> onClick, bool consume = true);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::function<void()> m_onClick;
    bool m_consume;
};

// Bold or normal caption font of a widget.
void setBold(QWidget* widget, bool bold);

// True when an item of the list, trimmed, equals the trimmed text (case-sensitive).
bool Object_Exists(const QListWidget* checkList, const QString& text);
