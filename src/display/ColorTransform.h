#pragma once

#include <QColor>
#include <QImage>

#include <optional>


// A per-channel affine colour change: c' = c * multiplier + offset (offsets in 0..255).
// Tint and brightness are both of this form, so they compose down the tree into one
// transform per drawn node; alpha is kept apart (it multiplies separately).
struct ColorTransform {
    double rm = 1, gm = 1, bm = 1;
    double ro = 0, go = 0, bo = 0;

    bool isIdentity() const { return rm == 1 && gm == 1 && bm == 1 && ro == 0 && go == 0 && bo == 0; }

    // A tint of `amount` (0..1, clamped) towards `colour`: 1 paints everything in the colour.
    static ColorTransform tint(const QColor& colour, double amount);
    // Brightness -1..1 (clamped): -1 black, 0 unchanged, 1 white; 0.5 is half way to white.
    static ColorTransform brightness(double value);

    // This transform first, then `outer` (a child's transform followed by its parent's).
    ColorTransform then(const ColorTransform& outer) const;

    QColor apply(const QColor& c) const; // alpha is kept
    // The transform as a colour laid over a picture: c' = c * (1 - alpha) + colour * alpha
    // (the colour's alpha). Every tint and brightness, and any chain of them, is one, so a
    // dimmed picture is drawn as it is with a translucent fill over it; nullopt for the
    // identity and for channels changed apart.
    std::optional<QColor> overlay() const;
    // Lays the overlay over the `part` of `source` (all of it when empty) into `target`
    // from `at`, within each pixel's own alpha (source-atop, so see-through pixels stay
    // as see-through): one composition step, the same pixels whichever picture it is
    // done on. Source and target are Format_ARGB32_Premultiplied or Format_RGB32 (an
    // opaque target for an opaque source only); a target that is too small or can't
    // hold the result is made anew, of the source's format; source and target may be
    // the same image (in place). With `over` the result is laid over what the target
    // holds (source-over, rounded as the painter rounds it) instead of replacing it.
    // Nothing without an overlay.
    void overlayPixels(const QImage& source, QImage& target, const QRect& part = {}, QPoint at = {},
                       bool over = false) const;
    // Applies to every pixel of an image in place. Format_RGB32 and
    // Format_ARGB32_Premultiplied are worked on as they are; other formats are
    // converted to the premultiplied one first. Opaque pixels come out exactly as
    // apply() gives their colour.
    void applyTo(QImage& image) const;
    // The same for the `part` of `source` (all of it when empty) into `out`, which
    // takes the part's size (reused when it already has that size and format);
    // `source` stays as it is: for kept images that must stay untransformed.
    void applyTo(const QImage& source, QImage& out, const QRect& part = {}) const;

    bool operator==(const ColorTransform&) const = default;
};
