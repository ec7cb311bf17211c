#pragma once

// Screen units. Column widths and window sizes are kept in twips (1440 to the
// inch) and shown in pixels at the screen's logical resolution.
namespace Twips {

double screenDpi();
int twipsToPixels(double twips);
double pixelsToTwips(int pixels);

} // namespace Twips
