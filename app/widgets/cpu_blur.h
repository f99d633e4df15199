#pragma once

#include <QImage>

// The blur behind side sheets, done on the CPU because the software renderer draws no shader
// effects: a Gaussian of the given sigma (approximated by three box passes per axis), with the
// edges mirrored so the border does not darken.
namespace CpuBlur {
inline constexpr double kSheetSigma = 5.0;
QImage gaussian(const QImage &image, double sigma = kSheetSigma);
} // namespace CpuBlur
