#pragma once

class QWidget;

// Keeps a window of a fixed size, frame and all, inside the room its screen leaves windows (the
// desktop's panel left out): a window wider or taller than that room is made as large as the room,
// and moved into it. It is done as the window shows, with the frame the parent window has, and again
// once the window is first active, when the desktop has given it a frame of its own.
void keepOnScreen(QWidget* window);
