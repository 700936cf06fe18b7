#pragma once

#include "Startup/PageView.h"
#include "Startup/ScreenArguments.h"
#include "Startup/ScreenContainer.h"
#include "display/Node.h"

#include <QPointF>
#include <QString>

#include <memory>

class Initialize;
class DoubleTapRecognizer;
class Event;
class TransformRecognizer;

// The body of zoom screens: one server image over the whole stage, enlarged by a
// pinch about the fingers' centre, moved by a drag and closed by a double tap (which
// clicks the header bar's back button). The image box (imgContainer) is the stage in
// base units, masked to it (imgMask); the image covers it from its top-left corner
// and keeps what lies beyond, shown when moved into view. The page removes the
// preloader and starts taking gestures once its image has come ("imageLoaded"); a
// gesture's end brings the image back to scale 1 when it is smaller and clamps its
// position so no edge of the stage shows a gap, both against the size the image will
// have when those tweens end. A back click tweens it home while the screen leaves.
//
// Openers (gallery cells, promotion pages) open a zoom screen by a screen request with
// targetView "zoom" and the image path as targetViewId; screenArguments() makes it.
class zoom_item : public Node, public ZoomView {
public:
    explicit zoom_item(Initialize& app);
    ~zoom_item() override;
    QString kind() const override { return QStringLiteral("zoom_item"); }

    // image and title (ZoomView) are set by the creator (Contents::getZoomImage) before
    // the page is shown.

    // The zoom screen of `image` named `name` (one screen per image: the engine finds
    // cached screens by name), with Conf.Params.zoom_preset and the override given.
    static ScreenArguments screenArguments(const Initialize& app, const QString& name, const QString& image,
                                           const Record& presetOverride = {});
    // Opens it, `caller` being the view that asks.
    static void open(Initialize& app, const NodePtr& caller, const QString& name, const QString& image,
                     const Record& presetOverride = {});

    // --- state for tests and tools
    bool laidOut() const { return laidOut_; }
    NodePtr imgContainer() const { return box_; }
    bool takesGestures() const { return transform_ != nullptr; }
    // The stage in base units.
    QSizeF stageSize() const { return {Sw_, Sh_}; }
    // Where a gesture's end sends the image: scale and position once its tweens end.
    struct Settled {
        double scale, x, y;
    };
    Settled boundsFor(double scale, double x, double y) const;

    static constexpr double ScaleBackSeconds = 0.5;
    static constexpr double BoundsSeconds = 0.25;
    static constexpr double SettleSeconds = 1;

protected:
    void onFirstShown() override;

private:
    void layOut();
    void styleCaption();
    void onImageLoaded();
    void onTransform(Event& e);
    void panAndZoom(QPointF panPx, double ratio, QPointF stageCentre);
    void keepInBounds();
    void settleHome();
    void closeScreen();

    Initialize& app_;
    bool laidOut_ = false;
    double Sw_ = 400, Sh_ = 711;
    NodePtr box_;
    NodePtr mask_;
    std::shared_ptr<DoubleTapRecognizer> doubleTap_;
    std::shared_ptr<TransformRecognizer> transform_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
