#pragma once

#include <QImage>
#include <QSize>

namespace LargeImage {
// A screen-sized picture on memory of its own, mapped in huge pages where the system
// allows them: first touching a screen of small pages costs more than drawing it, and
// handing them back at the end costs again. `prefault` touches it all now. Below a huge
// page, or when mapping fails, an ordinary image.
QImage make(QSize size, QImage::Format format, bool prefault = false);
} // namespace LargeImage
