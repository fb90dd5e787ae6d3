#pragma once

#include <QColor>
#include <QPalette>

class QLabel;
class QWidget;

// The colours the forms paint with, shared so that every form looks alike: the Windows named colours
// the layouts were drawn with and the few tints of their own, with the palette helpers (namespace colours).
namespace colours {

inline const QColor Black(0, 0, 0);
inline const QColor Maroon(128, 0, 0);
inline const QColor Green(0, 128, 0);
inline const QColor Navy(0, 0, 128);
inline const QColor Purple(128, 0, 128);
inline const QColor Grey(128, 128, 128);
inline const QColor Red(255, 0, 0);
inline const QColor Lime(0, 255, 0);
inline const QColor Blue(0, 0, 255);
inline const QColor White(255, 255, 255);
inline const QColor FocusYellow(255, 255, 204);  // the field being typed in
inline const QColor LightRed(255, 185, 185);     // a blinking reminder
inline const QColor ReadOnlyGrey(238, 238, 238); // a field that cannot be changed

// The system's background of an edit field.
QColor windowColour();

void setColour(QWidget* w, QPalette::ColorRole role, const QColor& colour);

// A field in focus turns light yellow and its label (if any) blue; leaving puts `away` and black back.
void focusColours(QWidget* field, QLabel* label, bool in, const QColor& away);

} // namespace colours
