/*
 * Converts twips and pixels at the primary screen's logical horizontal DPI, or at 96 when no
 * screen reports a positive value.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace Twips {

double screenDpi()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const double dpi = screen->logicalDotsPerInchX();
        if (dpi > 0)
            return dpi;
    }
    return 96.0;
}

int twipsToPixels(double twips)
{
    // At 96 DPI, 2800 twips round to 187 pixels.
    return int(std::lround(twips * screenDpi() / 1440.0));
}

double pixelsToTwips(int pixels)
{
    return pixels * 1440.0 / screenDpi();
}

} // namespace Twips
