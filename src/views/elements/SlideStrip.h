#pragma once

#include "Startup/ScreenContainer.h"
#include "display/Node.h"
#include "views/TapFilter.h"
#include "views/elements/SlideRecord.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Initialize;
class PagerElement;

// How a slideshow lays its slides out: sizes in the view's base units, the pager and
// the colours of titles whose slide brings none.
struct SlideStripSettings {
    enum class Pager { None, Top, Bottom, Edge }; // Edge: at the view's top edge
    double W = 400;
    double H = 0;
    double p = 0; // default_indent
    bool tablet = false;
    QString catid;
    Pager pager = Pager::None;
    QString pagerInactiveImage, pagerActiveImage;
    bool colorizePager = false;
    quint32 pagerColour = 0;
    quint32 titleColour = 0xFFFFFF;
    quint32 subtitleColour = 0xFFFFFF;

    // slideshow_pager_position: "0" none, "top", "bottom", anything else the top edge.
    static Pager pagerFrom(const QString& position);
    // The pager keys (slideshow_pager_*) of `keys`, the fallback title colours of the
    // screen's preset.
    void readPager(const Record& keys);
    void readTitleColours(const Record& preset);
};

// The slides of a slideshow view (the slideshow element and the fixed slideshow):
// the drag surface "gestureContainer" holding the strip "contentContainer" with the
// slides side by side, the pager of dots, and a tap area per slide. The view owns it.
//
// Per slide i, in the strip, bottom to top: the slide box "slide_" + i with its
// picture, the titles' shadow, the titles box, the tap area "Button for Slide " + i.
class SlideStrip {
public:
    // A tap on slide `index` (after the tap test and its feedback).
    using TapFn = std::function<void(int index)>;

    SlideStrip(Initialize& app, Node& owner, SlideStripSettings settings);
    ~SlideStrip();
    SlideStrip(const SlideStrip&) = delete;
    SlideStrip& operator=(const SlideStrip&) = delete;

    // A background picture (a path from the server) over the view's template, W x H,
    // fading in; nothing without a path.
    void addBackground(const QString& image, const QString& scale, const QString& vAlign, const QString& hAlign);
    // The pager's place, when there is a pager (the view's first showing).
    void makePager();
    // Adds the slides of the answer on top of the view.
    void render(const std::vector<SlideRecord>& slides, TapFn onTap);
    // Dot `page` active, every other inactive.
    void showPage(int page);

    int total() const { return int(slides_.size()); }
    const SlideRecord& slide(int i) const { return slides_.at(std::size_t(i)); }
    // What a tap on slide i does (the same records at every tap).
    const LinkAction& action(int i) const { return actions_.at(std::size_t(i)); }
    bool rendered() const { return rendered_; }
    const SlideStripSettings& settings() const { return s_; }
    // Delays of the automatic paging from the server, in seconds: a value that is not a
    // number, or below 0, counts as 0; a pause between two steps is at least
    // kMinPauseSeconds, so a missing or 0 pause can't page on every frame.
    static constexpr double kMinPauseSeconds = 1;
    static double startSeconds(const QJsonValue& v);
    static double pauseSeconds(const QJsonValue& v);

    // Whether `screen` is on the stage and on top of the navigation stack.
    static bool onTop(const Initialize& app, const ScreenPtr& screen);

    NodePtr gestureContainer;
    NodePtr contentContainer;
    NodePtr pagerContainer;

    // A transparent w x h box at (x, y); the holder of pictures, the tap areas and
    // the containers.
    static NodePtr emptyBox(double w, double h, double x = 0, double y = 0);

private:
    void addSlide(int i, const SlideRecord& slide, const TapFn& onTap);
    // The titles box of slide i and T (the titles' height); nullptr without titles.
    NodePtr titlesBox(int i, const SlideRecord& slide, double* T);
    std::shared_ptr<PagerElement> dot(int i) const;

    Initialize& app_;
    Node& owner_;
    SlideStripSettings s_;
    std::vector<SlideRecord> slides_;
    std::vector<LinkAction> actions_;
    std::vector<std::shared_ptr<TapFilter>> taps_;
    bool rendered_ = false;
};
