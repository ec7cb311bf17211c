#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace Twips {

double ScreenDpi()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const double dpi = screen->logicalDotsPerInchX();
        if (dpi > 0)
            return dpi;
    }
    return 96.0;
}

int TwipsToPixels(double twips)
{
    return int(std::lround(twips * ScreenDpi() / 1440.0));
}

double PixelsToTwips(int pixels)
{
    return pixels * 1440.0 / ScreenDpi();
}

} // namespace Twips
