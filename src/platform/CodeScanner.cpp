/*
 * Shows live pictures on the stage and turns the first readable code among them into a Found
 * event. The frame source pushes images into the scanner's onFrame, which has the view paint them
 * and passes one to the reader at intervals. A set view_ means that a scan runs; reading_ drops
 * earlier, at the first hit, so the picture keeps moving until stop. The callbacks of the scanner
 * and its view check a weak pointer to alive_ before they touch their object. A stage has to be
 * set before start can do anything.
 */
#include "platform/CodeScanner.h"

#include "display/Fonts.h"
#include "display/ImageFit.h"
#include "display/InputEvents.h"
#include "display/Stage.h"
#include "display/TextField.h"

#include <QColor>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

// ------------------------------------------------------------------ still frames

StillFrames::StillFrames(Scheduler& scheduler, QImage image, qint64 intervalMs)
    : scheduler_(scheduler), image_(std::move(image)), intervalMs_(std::max<qint64>(1, intervalMs))
{
}

// The pending first delivery holds a raw this, so the timer must not outlive the object.
StillFrames::~StillFrames()
{
    timer_.cancel();
}

std::unique_ptr<StillFrames> StillFrames::fromFile(Scheduler& scheduler, const QString& path, QString* why)
{
    QImageReader reader(path);
    // The limit is in megabytes of decoded pixels: at four bytes each, 4000 x 4000 fits, while
    // 5000 x 4000 (about 76 MB) makes read() return a null image.
    reader.setAllocationLimit(64);
    QImage image = reader.read();
    // A failed read leaves its reason in `why` if the caller passed one; on success `why` is not
    // touched.
    if (image.isNull()) {
        if (why)
            *why = reader.errorString();
        return nullptr;
    }
    return std::make_unique<StillFrames>(scheduler, cameraPicture(image));
}

QImage StillFrames::cameraPicture(const QImage& code, QSize frame)
{
    // A printed code held before the camera: a white card in the middle of a dim
    // table, the code on the card with a margin.
    QImage picture(frame, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient table(0, 0, 0, frame.height());
    table.setColorAt(0, QColor(0x4A, 0x4F, 0x57));
    table.setColorAt(1, QColor(0x2B, 0x2F, 0x35));
    // A new QImage starts with undefined pixels, so the gradient has to cover the whole picture.
    p.fillRect(picture.rect(), table);
    // With the default 1080 x 1920 frame, side is 324. A 200 x 100 code grows to 324 x 162 at
    // (378, 879), and the card reaches about 26 pixels beyond it all round.
    const double side = frame.width() * 0.3;
    const QSizeF fitted = QSizeF(code.size()).scaled(side, side, Qt::KeepAspectRatio);
    const QRectF codeRect(QPointF((frame.width() - fitted.width()) / 2, (frame.height() - fitted.height()) / 2), fitted);
    const QRectF card = codeRect.adjusted(-side * 0.08, -side * 0.08, side * 0.08, side * 0.08);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow goes first, shifted down a little, so that the card painted next leaves just its
    // lower edge showing.
    p.drawRoundedRect(card.translated(0, side * 0.02), side * 0.04, side * 0.04);
    p.setBrush(QColor(0xFA, 0xFA, 0xF7));
    p.drawRoundedRect(card, side * 0.04, side * 0.04);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false); // crisp modules
    p.drawImage(codeRect, code);
    return picture;
}

void StillFrames::start(FrameFn onFrame)
{
    // Starting again replaces the earlier delivery, so two callbacks never receive pictures side
    // by side.
    timer_.cancel();
    if (image_.isNull() || !onFrame)
        return;
    // The lambda takes the image and the callback by value and needs nothing of this object;
    // QImage shares its pixels, so the copy is cheap.
    const QImage image = image_;
    auto deliver = [image, onFrame] { onFrame(image); };
    // The first now (next pass), then at every interval.
    timer_ = scheduler_.callLater(0, [this, deliver] {
        // The one-shot timer hands over to a repeating one: at 250 ms the pictures come at about
        // 0, 250 and 500.
        deliver();
        timer_ = scheduler_.every(intervalMs_, deliver);
    });
}

// The image is kept, so a later start can deliver it again.
void StillFrames::stop()
{
    timer_.cancel();
}

// ------------------------------------------------------------------ the view

namespace {

// fromRgb ignores the top byte of the number, so the opacity comes from `alpha` alone.
QColor rgb(quint32 colour, double alpha = 1)
{
    QColor c = QColor::fromRgb(colour);
    c.setAlphaF(float(alpha));
    return c;
}

// The width is fixed and the text wraps, so the height depends on the content: callers set the
// text first and read height() afterwards.
std::shared_ptr<TextField> scannerText(const Fonts& fonts, const QString& name, double size, quint32 colour,
                                       bool bold, double width)
{
    auto tf = TextField::create(fonts, name);
    TextFormat f;
    f.font = bold ? QStringLiteral("standard-bold") : QStringLiteral("standard-regular");
    f.size = size;
    f.color = colour;
    f.align = TextAlign::Center;
    tf->setDefaultTextFormat(f);
    tf->setWordWrap(true);
    tf->setMultiline(true);
    tf->setAutoSize(TextAutoSize::Left);
    tf->setWidth(width);
    tf->setMouseEnabled(false);
    return tf;
}

} // namespace

ScannerView::ScannerView(const ScanOptions& options, QSizeF stageSize, const Fonts* fonts)
    : Node(QStringLiteral("scannerView"))
{
    // A viewport moves the node itself, and area_ starts at (0, 0) either way. For a viewport of
    // 400 x 300 at (100, 200), the node sits at (100, 200) and area_ is (0, 0, 400, 300).
    if (options.viewport) {
        setPosition(options.viewport->x(), options.viewport->y());
        area_ = QRectF(0, 0, options.viewport->width(), options.viewport->height());
    } else {
        area_ = QRectF(QPointF(0, 0), stageSize);
    }
    // The camera picture, black until the first frame; it takes every touch below.
    camera_ = Node::create(QStringLiteral("camera"));
    camera_->graphics().beginFill(Qt::black);
    camera_->graphics().drawRect(area_.x(), area_.y(), area_.width(), area_.height());
    camera_->graphics().endFill();
    // Added first, so the controls and decorations built next lie above the picture.
    addChild(camera_);
    if (options.viewport)
        buildFrame(options);
    else
        buildFullScreen(options, fonts);
}

std::shared_ptr<ScannerView> ScannerView::create(const ScanOptions& options, QSizeF stageSize, const Fonts* fonts)
{
    return std::make_shared<ScannerView>(options, stageSize, fonts);
}

void ScannerView::showFrame(const QImage& frame)
{
    // A null frame leaves the last picture standing instead of blanking the view.
    if (frame.isNull())
        return;
    const QSize area = area_.size().toSize();
    const FittedImage fitted = ImageFit::fit(frame, area, ScaleMode::ProportionalOutside, VAlign::Center,
                                             HAlign::Center, true);
    Graphics& g = camera_->graphics();
    // Drawing commands add up, so without the clear each frame would pile onto the earlier ones.
    // The black rectangle is drawn again to keep the whole area covered whatever the picture's
    // size.
    g.clear();
    g.beginFill(Qt::black);
    g.drawRect(area_.x(), area_.y(), area_.width(), area_.height());
    g.endFill();
    const QImage picture = fitted.picture();
    // The fitted offset counts from the corner of the area, hence the added topLeft.
    g.drawBitmap(picture, QRectF(area_.topLeft() + QPointF(fitted.offset), QSizeF(picture.size())));
}

NodePtr ScannerView::cancelControl(const QString& name, const NodePtr& control)
{
    control->setName(name);
    // The listener captures a raw this, and the control may be held elsewhere after the view has
    // gone.
    const std::weak_ptr<int> alive = alive_;
    control->addListener(PointerEvents::Click, [this, alive](Event&) {
        if (alive.expired())
            return;
        // CodeScanner's handler calls stop, which gives up its reference to this view. Running a
        // copy keeps the handler's captures valid even if onCancel is destroyed during the call.
        if (onCancel) {
            auto fn = onCancel; // the call may remove this view
            fn();
        }
    });
    return control;
}

// Children are added from back to front: the overlay or viewfinder, then the header bar, then the
// cancel button. A unit of zero or less counts as 1.
void ScannerView::buildFullScreen(const ScanOptions& options, const Fonts* fonts)
{
    const double u = options.unit > 0 ? options.unit : 1;
    const double w = area_.width(), h = area_.height();
    const QColor ui = rgb(options.uiColour);

    if (!options.overlay.isNull()) {
        auto overlay = Node::create(QStringLiteral("overlay"));
        const QSizeF size = options.overlay.size();
        // An overlay larger than the area hangs over equally on both sides: 1200 wide on 1080
        // starts at x = -60.
        overlay->graphics().drawBitmap(options.overlay, QRectF(QPointF((w - size.width()) / 2, (h - size.height()) / 2), size));
        overlay->setMouseEnabled(false);
        addChild(overlay);
    } else {
        // Our own viewfinder: the picture dimmed around a square window, with corners.
        const double side = std::min(w, h) * 0.62;
        // On 1080 x 1920 the window is 669.6 wide and starts at (205.2, 625.2).
        const double x = (w - side) / 2, y = (h - side) / 2;
        auto finder = Node::create(QStringLiteral("viewfinder"));
        Graphics& g = finder->graphics();
        g.beginFill(ui, 0.45);
        // The top and bottom strips take the full width and the side strips just the window's
        // height, so no part is tinted twice.
        g.drawRect(0, 0, w, y);
        g.drawRect(0, y + side, w, h - y - side);
        g.drawRect(0, y, x, side);
        g.drawRect(x + side, y, w - x - side, side);
        g.endFill();
        const double arm = side * 0.16, t = 4 * u;
        g.beginFill(rgb(options.textColour));
        struct Corner {
            double x, y;
            bool right, bottom;
        };
        const Corner corners[] = {{x, y, false, false}, {x + side, y, true, false}, {x, y + side, false, true},
                                  {x + side, y + side, true, true}};
        for (const Corner& c : corners) {
            // Right and bottom marks are moved back by their own length or thickness, which keeps
            // all the marks inside the window. With its right edge at 874.8 and an arm of about
            // 107, the bar starts near 767.7.
            g.drawRect(c.right ? c.x - arm : c.x, c.bottom ? c.y - t : c.y, arm, t);
            g.drawRect(c.right ? c.x - t : c.x, c.bottom ? c.y - arm : c.y, t, arm);
        }
        g.endFill();
        finder->setMouseEnabled(false);
        addChild(finder);
    }

    const double margin = 20 * u;
    if (fonts && (options.heading || options.message)) {
        auto bar = Node::create(QStringLiteral("headerBar"));
        // y runs down the bar as texts are placed. With a unit of 1 it starts at 44; a heading 30
        // high takes it to 80, a message 20 high to 100, and the bar becomes 120 high.
        double y = margin + 24 * u; // below the status bar
        std::vector<NodePtr> texts;
        if (options.heading) {
            auto heading = scannerText(*fonts, QStringLiteral("headingTF"), 22 * u, options.textColour, true, w - 2 * margin);
            heading->setText(*options.heading);
            heading->setPosition(margin, y);
            y += heading->height() + 6 * u;
            texts.push_back(heading);
        }
        if (options.message) {
            auto message = scannerText(*fonts, QStringLiteral("messageTF"), 16 * u, options.textColour, false, w - 2 * margin);
            message->setText(*options.message);
            message->setPosition(margin, y);
            y += message->height();
            texts.push_back(message);
        }
        // The background needs the final y, so it is drawn after the texts are measured; they wait
        // in `texts` until then.
        bar->graphics().beginFill(ui, 0.85);
        bar->graphics().drawRect(0, 0, w, y + margin);
        bar->graphics().endFill();
        for (const NodePtr& t : texts)
            bar->addChild(t);
        addChild(bar);
    }

    // The button is 320 units wide unless the margins leave less: an area 300 wide at unit 1 gives
    // 260.
    const double buttonH = 52 * u, buttonW = std::min(w - 2 * margin, 320 * u);
    auto button = Node::create();
    button->graphics().beginFill(ui, 0.9);
    button->graphics().drawRoundRect(0, 0, buttonW, buttonH, buttonH);
    button->graphics().endFill();
    button->setPosition((w - buttonW) / 2, h - buttonH - 2 * margin);
    // Without fonts the button has no label but still cancels.
    if (fonts) {
        const QString text = options.cancelLabel.isEmpty() ? QStringLiteral("×") : options.cancelLabel;
        auto label = scannerText(*fonts, QStringLiteral("labelTF"), 18 * u, options.textColour, true, buttonW);
        label->setText(text);
        label->setY((buttonH - label->height()) / 2);
        button->addChild(label);
    }
    addChild(cancelControl(QStringLiteral("cancelBtn"), button));
}

void ScannerView::buildFrame(const ScanOptions& options)
{
    const double u = options.unit > 0 ? options.unit : 1;
    const double w = area_.width(), h = area_.height();
    // Clips the children to the viewport, so a camera picture larger than it doesn't spill onto
    // the stage.
    setScrollRect(area_);
    auto line = Node::create(QStringLiteral("scanLine"));
    line->graphics().beginFill(QColor(0xE5, 0x39, 0x35), 0.85);
    line->graphics().drawRect(w * 0.08, h / 2 - u, w * 0.84, 2 * u);
    line->graphics().endFill();
    line->setMouseEnabled(false);
    addChild(line);
    auto border = Node::create(QStringLiteral("border"));
    border->graphics().lineStyle(2 * u, rgb(options.uiColour));
    // The stroke is centred on its path, so insetting by half its width keeps all of it inside the
    // clip.
    border->graphics().drawRect(u, u, w - 2 * u, h - 2 * u);
    border->setMouseEnabled(false);
    addChild(border);
    // The close mark: a round button with a cross in the top right corner.
    const double r = 14 * u;
    auto close = Node::create();
    Graphics& g = close->graphics();
    g.beginFill(rgb(options.uiColour), 0.8);
    g.drawCircle(0, 0, r);
    g.endFill();
    g.lineStyle(2.5 * u, rgb(options.textColour));
    g.drawLine(-r / 2.5, -r / 2.5, r / 2.5, r / 2.5);
    g.drawLine(-r / 2.5, r / 2.5, r / 2.5, -r / 2.5);
    // The circle is drawn around the node's origin, so this places its centre. At unit 1 and a
    // width of 400 that is (378, 22), which leaves a gap of 8 to both edges.
    close->setPosition(w - r - 8 * u, r + 8 * u);
    addChild(cancelControl(QStringLiteral("closeBtn"), close));
}

// ------------------------------------------------------------------ the scanner

CodeScanner::CodeScanner(Scheduler& scheduler, std::unique_ptr<FrameSource> frames, CodeReaderFactory readers,
                         Authorisation initial)
    : scheduler_(scheduler), frames_(std::move(frames)), permission_(scheduler, *this, initial),
      readers_(std::move(readers))
{
}

CodeScanner::~CodeScanner()
{
    // Expires the callbacks first, so nothing set off by the steps below can call back into a
    // half-destroyed scanner.
    alive_.reset();
    if (frames_)
        frames_->stop();
    if (view_)
        view_->removeFromParent();
}

// The stage is held weakly. The fonts are a raw pointer used by later starts, so they must still
// exist then; null gives a view without texts.
void CodeScanner::setSurface(const std::shared_ptr<Node>& stage, const Fonts* fonts)
{
    stage_ = stage;
    fonts_ = fonts;
}

void CodeScanner::requestAuthorisation()
{
    permission_.request();
}

void CodeScanner::start(const ScanOptions& options)
{
    // A running scan is ended without a Cancelled event, even if the checks below then keep the
    // new one from starting.
    stop();
    const auto stage = stage_.lock();
    if (!available() || !stage)
        return;
    // Made anew for each scan, because the symbologies may differ.
    reader_ = readers_ ? readers_(Symbology::parseList(options.symbologies)) : nullptr;
    const Stage* onStage = dynamic_cast<const Stage*>(stage.get());
    const QSizeF size = onStage ? QSizeF(onStage->size()) : QSizeF(stage->width(), stage->height());
    view_ = ScannerView::create(options, size, fonts_);
    const std::weak_ptr<int> alive = alive_;
    view_->onCancel = [this, alive] {
        if (alive.expired())
            return;
        // Stopping comes first, so a Cancelled listener sees scanning() false and may start a new
        // scan at once.
        stop();
        dispatch(Cancelled);
    };
    stage->addChild(view_);
    reading_ = true;
    // A scan started at 1000 shows its pictures straight away but reads none before 1250.
    nextReadAt_ = scheduler_.now() + READ_INTERVAL_MS;
    frames_->start([this, alive](const QImage& frame) {
        if (!alive.expired())
            onFrame(frame);
    });
}

void CodeScanner::onFrame(const QImage& frame)
{
    // A frame that arrives after stop is dropped.
    if (!view_)
        return;
    view_->showFrame(frame);
    if (!reading_ || scheduler_.now() < nextReadAt_)
        return;
    // Counted from now, not from the time that was due, so late frames cause no burst of reads:
    // due at 1250 but read at 1300, the next is at 1550.
    nextReadAt_ = scheduler_.now() + READ_INTERVAL_MS;
    const std::optional<ScannedCode> code = reader_ ? reader_->read(frame) : std::nullopt;
    if (!code)
        return;
    // One result per scan.
    reading_ = false;
    // reading_ is cleared before this, since a listener may call start, which sets it again. The
    // view stays up until stop.
    dispatch(Found, {{QStringLiteral("text"), code->text}, {QStringLiteral("symbology"), code->symbology}});
}

// Raises no event and may be called repeatedly. view_ is emptied before the node leaves the stage,
// so code run by the removal already sees scanning() false; `leaving` keeps the node alive
// meanwhile.
void CodeScanner::stop()
{
    reading_ = false;
    if (frames_)
        frames_->stop();
    if (view_) {
        const auto leaving = view_;
        view_.reset();
        leaving->removeFromParent();
    }
}

void CodeScanner::release()
{
    stop();
    if (frames_)
        frames_->release();
}
