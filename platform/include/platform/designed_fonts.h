#pragma once
// The fonts the windows were designed with, 宋体 and 黑体 at the designed
// pixel sizes. Positions and sizes of every control assume 宋体 at 12
// pixels: 12 pixels a line, 12 a Chinese character, 6 a digit or letter. The
// faces Linux has by default are wider and need more room a line (a two-row
// hint loses its second row, a number runs out of its column), so a Song face
// with those metrics stands in for 宋体, and a Hei face for 黑体.

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

namespace platform {

// 宋体 9 points at 96 dots an inch: the designed size of every control's
// text and of the system's GUI font.
inline constexpr int kDesignedFontPixels = 12;

// The faces that stand in, in the order they are tried.
QStringList SongFaces();
QStringList HeiFaces();

// 宋体 and 黑体 resolve to the faces above from now on, and every window's
// text is 宋体 at kDesignedFontPixels. Rows of lists, trees and tables get
// the room below the line that the face's glyphs reach into
// (GlyphRoomBelowLine), so that the underscore of "my_exams" is drawn on
// the last line as on every other. Once, after the QApplication exists.
void InstallDesignedFonts();

// Pixels that glyphs of `font` reach below its line (its descent): the
// Song face at 12 pixels draws "_" one row lower than the line ends, so a
// box exactly one line high cuts it off. 0 for a face that keeps within.
int GlyphRoomBelowLine(const QFont& font);
int GlyphRoomBelowLine(const QFontMetrics& metrics);

// 宋体 or 黑体 at `pixels` (a size designed in points p is p * 4 / 3 pixels).
QFont SongFont(int pixels = kDesignedFontPixels);
QFont HeiFont(int pixels);

}  // namespace platform
