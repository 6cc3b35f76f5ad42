#pragma once
// Start-up measurement: with the environment variable KVIZOR_EXIT_AFTER_SHOW set, the program
// ends as soon as its window has been painted for the first time, so that the time from start to
// the first shown window can be taken from outside as the time of the whole process. Without the
// variable nothing changes.

class QWidget;

void ExitAfterFirstPaintWhenAsked(QWidget &window);
