// The program's drawing primitives on top of the console operations.
#pragma once

#include <source_location>

class Console;

void FullScreen(Console& console);
void SetColors(Console& console, int background, int foreground);
// Stops the program with the run-time error report when an I/O error is pending; the report names
// the caller's place.
void DrawFrame(Console& console, int x1, int y1, int x2, int y2, int style, int color,
               const std::source_location& where = std::source_location::current());
void ShadowPanel(Console& console, int x1, int y1, int x2, int y2, int panelColor, int shadowColor);
void ClearPromptRows(Console& console);
