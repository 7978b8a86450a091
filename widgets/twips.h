#pragma once
// Twips (1/1440 inch), the unit the designed geometry is given in, and pixels of a paint device
// (a widget) with its logical DPI.
#include <QPaintDevice>
#include <cmath>

namespace twips {

inline constexpr double kPerInch = 1440.0;

// The exact length in pixels of twips at dpi dots per inch.
inline double 像素长度(double twips, int dpi) { return twips * dpi / kPerInch; }

// Whole pixels (rounded to the nearest, halves away from zero) and back.
inline int 缇转像素X(const QPaintDevice& device, double twips)
{
    return int(std::lround(像素长度(twips, device.logicalDpiX())));
}
inline int 缇转像素Y(const QPaintDevice& device, double twips)
{
    return int(std::lround(像素长度(twips, device.logicalDpiY())));
}
inline int 像素转缇X(const QPaintDevice& device, double pixels)
{
    return int(std::lround(pixels * kPerInch / device.logicalDpiX()));
}
inline int 像素转缇Y(const QPaintDevice& device, double pixels)
{
    return int(std::lround(pixels * kPerInch / device.logicalDpiY()));
}

}  // namespace twips
