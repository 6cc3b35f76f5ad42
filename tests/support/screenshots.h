#pragma once
// The screenshot drivers' helpers: let the windows settle, then save the whole screen.

#include <QString>

// Runs the event loop for `ms` milliseconds, so that windows are laid out and painted.
void Settle(int ms);
// Settles, then saves the primary screen as `<folder>/<name>.png` and prints the path.
void Shot(const QString &folder, const QString &name);
