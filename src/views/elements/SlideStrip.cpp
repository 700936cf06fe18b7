/*
 * Builds the visible part of a slideshow from its slide records and keeps what the view needs for
 * paging and taps. The settings are read first; then addBackground() and makePager() prepare the
 * view, and render() builds the slides once, left to right, each W wide. Since addSlide() runs in
 * index order, slide i, its link action and its dot share one index. Moving the strip is left to
 * the owning view, which calls showPage() to bring the dots in line.
 */
#include "views/elements/SlideStrip.h"

#include "Initialize.h"
#include "Startup/Loaders.h"
#include "Startup/Screens.h"
#include "Startup/Stats.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "display/ViewFactory.h"
#include "views/elements/PagerElement.h"

#include <cmath>

namespace {

constexpr double kPagerHeight = 16;
constexpr double kSlideFadeSeconds = 0.5;

// Whole non-negative units: fractions are cut. A width worked out from the stage
// (e.g. 1620 / (1620 / 700)) can fall a hair short of its whole value, which
// must not cost it a unit.
double whole(double v)
{
    // For example 399.9999999 gives 400 and 12.7 gives 12; negative, infinite and NaN values give
    // 0.
    return std::isfinite(v) && v > 0 ? std::trunc(v + 1e-6) : 0;
}

} // namespace

SlideStripSettings::Pager SlideStripSettings::pagerFrom(const QString& position)
{
    // Only "0" turns the pager off: an empty position also ends up as Edge.
    if (position == QLatin1String("0"))
        return Pager::None;
    if (position == QLatin1String("top"))
        return Pager::Top;
    if (position == QLatin1String("bottom"))
        return Pager::Bottom;
    return Pager::Edge;
}

void SlideStripSettings::readPager(const Record& keys)
{
    pager = pagerFrom(keys.str(QStringLiteral("slideshow_pager_position")));
    pagerInactiveImage = keys.str(QStringLiteral("slideshow_pager_inactive_image"));
    pagerActiveImage = keys.str(QStringLiteral("slideshow_pager_active_image"));
    // An empty colour switches the tint off, so the fallback 0 read below is not painted on the
    // dots as black.
    colorizePager = keys.flag(QStringLiteral("slideshow_pager_colorize")) &&
                    !keys.isEmpty(QStringLiteral("slideshow_pager_color"));
    pagerColour = keys.colour(QStringLiteral("slideshow_pager_color"), 0);
}

void SlideStripSettings::readTitleColours(const Record& preset)
{
    // The present value is the fallback, so a preset without the colour leaves it as it was, white
    // by default.
    titleColour = preset.colour(QStringLiteral("element_title_font_color"), titleColour);
    subtitleColour = preset.colour(QStringLiteral("element_subtitle_font_color"), subtitleColour);
}

SlideStrip::SlideStrip(Initialize& app, Node& owner, SlideStripSettings settings)
    : app_(app), owner_(owner), s_(std::move(settings))
{
}

SlideStrip::~SlideStrip() = default;

NodePtr SlideStrip::emptyBox(double w, double h, double x, double y)
{
    auto box = Node::create();
    // The fill is invisible but gives the box its extent; negative sizes are drawn as 0.
    box->graphics().beginFill(Qt::black, 0);
    box->graphics().drawRect(0, 0, std::max(0.0, w), std::max(0.0, h));
    box->graphics().endFill();
    box->setPosition(x, y);
    return box;
}

void SlideStrip::addBackground(const QString& image, const QString& scale, const QString& vAlign,
                               const QString& hAlign)
{
    Loaders* loaders = app_.get<Loaders>();
    if (image.isEmpty() || !loaders)
        return;
    const NodePtr holder = emptyBox(s_.W, s_.H);
    holder->setName(QStringLiteral("bkgImageContainer"));
    // Goes into the view itself, not into the strip, so it stays put while the slides move. Call
    // it before render(), or the picture would lie over the slides.
    owner_.addChild(holder);
    loaders->loadImage(app_.config().DOMAIN_ROOT + image, kSlideFadeSeconds, holder, s_.W, s_.H,
                       QStringLiteral("background") + s_.catid, scale, vAlign, hAlign);
}

void SlideStrip::makePager()
{
    // Has to run before render(), which puts the pager on the surface and makes dots only if this
    // container exists. A repeated call keeps the first one.
    if (s_.pager == SlideStripSettings::Pager::None || pagerContainer)
        return;
    // Stays 0 for Edge. With H 300 and p 10.5 a Bottom pager gets y = 300 - 10.5 - 16 = 273.5, cut
    // to 273, and x 10.
    double y = 0;
    if (s_.pager == SlideStripSettings::Pager::Top)
        y = s_.p;
    else if (s_.pager == SlideStripSettings::Pager::Bottom)
        y = s_.H - s_.p - kPagerHeight;
    // The pager's place is in whole units; the slides keep their exact places i x W,
    // so that every page lines up with the viewport.
    pagerContainer = emptyBox(s_.W - 2 * s_.p, kPagerHeight, whole(s_.p), whole(y));
    pagerContainer->setName(QStringLiteral("pagerContainer"));
    // The dots show the page; the slide under them takes the touch.
    pagerContainer->setMouseEnabled(false);
    pagerContainer->setMouseChildren(false);
}

void SlideStrip::render(const std::vector<SlideRecord>& slides, TapFn onTap)
{
    // A second answer is ignored; adding it would append to the actions and taps of the first and
    // break their match with the slides.
    if (rendered_)
        return;
    rendered_ = true;
    slides_ = slides;
    gestureContainer = emptyBox(s_.W, s_.H);
    gestureContainer->setName(QStringLiteral("gestureContainer"));
    // The strip is as wide as all its slides: only the slideshow's own area shows.
    gestureContainer->setScrollRect(QRectF(0, 0, s_.W, s_.H));
    contentContainer = emptyBox(s_.W, s_.H);
    contentContainer->setName(QStringLiteral("contentContainer"));
    gestureContainer->addChild(contentContainer);
    // The pager is a sibling of the strip, added after it: it lies above the slides and doesn't
    // move with them.
    if (pagerContainer)
        gestureContainer->addChild(pagerContainer);
    owner_.addChild(gestureContainer);

    for (int i = 0; i < int(slides_.size()); ++i)
        addSlide(i, slides_[std::size_t(i)], onTap);

    if (pagerContainer && !slides_.empty())
        showPage(0);
    if (pagerContainer && s_.colorizePager)
        for (const NodePtr& d : pagerContainer->children())
            Ui::setColor(*d, s_.pagerColour, 1);
}

// Fills a TitlesBox template and places it in strip coordinates. T is set to 0 first, so the
// caller can read it after an early return as well.
NodePtr SlideStrip::titlesBox(int i, const SlideRecord& slide, double* T)
{
    *T = 0;
    ViewFactory* factory = app_.get<ViewFactory>();
    if (!slide.hasTitles() || !factory)
        return nullptr;
    NodePtr box = factory->create(QStringLiteral("TitlesBox"));
    if (!box)
        return nullptr;
    box->setName(QStringLiteral("titles_") + QString::number(i));
    const double width = std::max(0.0, s_.W - 4 * s_.p);
    double titleH = 0;
    // Fills one line and returns the height it takes, 0 if its field or text is missing. A title
    // 30 high puts the subtitle at y 30; without a title the subtitle moves up to 0.
    const auto fill = [&](const char* name, const QString& text, quint32 colour, double y) -> double {
        const auto field = std::dynamic_pointer_cast<TextField>(box->child(QLatin1String(name)));
        if (!field)
            return 0;
        if (text.isEmpty()) {
            box->removeChild(field);
            return 0;
        }
        field->setTextColor(colour);
        field->setWidth(width);
        field->setAutoSize(TextAutoSize::Left);
        field->setText(text);
        field->setY(y);
        // Read last, when width and text are set, because the subtitle's place and T depend on it.
        return field->height();
    };
    titleH = fill("TitleTF", slide.title(), slide.titleColour(s_.titleColour), 0);
    const double subtitleH = fill("SubtitleTF", slide.subtitle(), slide.subtitleColour(s_.subtitleColour), titleH);
    *T = titleH + subtitleH;

    // Only Top and Bottom pagers take room from the titles; an Edge pager takes none.
    const double pagerH = pagerContainer ? kPagerHeight : 0;
    // With H 300, p 10 and a Bottom pager, top is 20 and bottom is 264. Titles 50 high at the
    // bottom start at y 214; titles 280 high start at 20 and are cut to 244.
    const double top = 2 * s_.p + (s_.pager == SlideStripSettings::Pager::Top ? pagerH : 0);
    const double bottom = s_.H - 2 * s_.p - (s_.pager == SlideStripSettings::Pager::Bottom ? pagerH : 0);
    // Titles too long for the slide start at its top and are cut off where it ends:
    // they never grow over the slide's top edge (and the header bar above it).
    const double y = slide.titlesTop() ? top : std::max(top, bottom - *T);
    box->setPosition(i * s_.W + 2 * s_.p, y);
    // T shrinks along with the visible part, so the shadow sized from it doesn't outgrow the
    // titles.
    if (y + *T > bottom) {
        box->setScrollRect(QRectF(0, 0, width, std::max(0.0, bottom - y)));
        *T = std::max(0.0, bottom - y);
    }
    return box;
}

void SlideStrip::addSlide(int i, const SlideRecord& slide, const TapFn& onTap)
{
    const QString n = QString::number(i);
    // The view event is sent as the slide is built, not when it is paged to, so render() reports
    // each slide that has a label and takes taps.
    if (!slide.inert() && !slide.eventLabel().isEmpty())
        if (Stats* stats = app_.get<Stats>())
            stats->trackEvent(QStringLiteral("Slide"), QStringLiteral("View"), slide.eventLabel());

    const NodePtr slideBox = emptyBox(s_.W, s_.H, i * s_.W, 0);
    slideBox->setName(QStringLiteral("slide_") + n);

    double T = 0;
    const NodePtr titles = titlesBox(i, slide, &T);
    NodePtr shadow;
    if (titles && slide.dropShadow())
        if (ViewFactory* factory = app_.get<ViewFactory>()) {
            shadow = factory->create(slide.titlesTop() ? QStringLiteral("dropshadow_TB") : QStringLiteral("dropshadow_BT"));
            if (shadow) {
                shadow->setName(QStringLiteral("shadow_") + n);
                shadow->setWidth(s_.W);
                // Titles 50 high with p 10 give a shadow 60 high. If T is 0 although there is a
                // titles box, the shadow covers half the slide.
                shadow->setHeight(T > 0 ? T + s_.p : s_.H / 2);
                shadow->setPosition(i * s_.W, slide.titlesTop() ? 0 : s_.H);
                shadow->setMouseEnabled(false);
                Ui::setColor(*shadow, slide.shadowColour(), 1);
            }
        }

    const NodePtr tapArea = emptyBox(s_.W, s_.H, i * s_.W, 0);
    tapArea->setName(QStringLiteral("Button for Slide ") + n);
    // Stored for inert slides too, otherwise action(i) would belong to another slide.
    actions_.push_back(slide.action());

    contentContainer->addChild(slideBox);
    if (shadow)
        contentContainer->addChild(shadow);
    if (titles)
        contentContainer->addChild(titles);
    // Added last so that neither the titles nor the shadow lies over it.
    contentContainer->addChild(tapArea);
    // Inert slides get no filter, so taps_ can be shorter than slides_ and must not be indexed by
    // slide. The list keeps the filters as long as the strip.
    if (!slide.inert() && onTap)
        taps_.push_back(TapFilter::arm(app_, tapArea, [onTap, i] { onTap(i); }));

    if (pagerContainer)
        if (ViewFactory* factory = app_.get<ViewFactory>())
            if (const auto d = factory->createAs<PagerElement>(QStringLiteral("PagerElement"))) {
                d->slideshow_pager_inactive_image = s_.pagerInactiveImage;
                d->slideshow_pager_active_image = s_.pagerActiveImage;
                d->setName(QStringLiteral("pagerElm") + n);
                // Dots stand side by side from the pager's left edge: at a width of 20 they are at
                // 0, 20 and 40.
                d->setX(i * d->width());
                pagerContainer->addChild(d);
            }

    const QString image = slide.image(s_.tablet);
    if (!image.isEmpty())
        if (Loaders* loaders = app_.get<Loaders>())
            loaders->loadImage(app_.config().DOMAIN_ROOT + image, kSlideFadeSeconds, slideBox, s_.W, s_.H,
                               QStringLiteral("slide") + s_.catid + n,
                               slide.aspect.str(QStringLiteral("slide_background_scale")),
                               slide.aspect.str(QStringLiteral("slide_background_vAlign")),
                               slide.aspect.str(QStringLiteral("slide_background_hAlign")));
}

// Finds the dot by the name addSlide() gave it; nullptr without a pager or when that dot could not
// be made.
std::shared_ptr<PagerElement> SlideStrip::dot(int i) const
{
    return pagerContainer ? std::dynamic_pointer_cast<PagerElement>(
                                pagerContainer->child(QStringLiteral("pagerElm") + QString::number(i)))
                          : nullptr;
}

// Sets every dot anew, so the caller needn't know the page shown before. A page outside the range
// leaves all dots inactive.
void SlideStrip::showPage(int page)
{
    for (int i = 0; i < total(); ++i)
        if (const auto d = dot(i))
            d->setState(i == page ? 2 : 1);
}

double SlideStrip::startSeconds(const QJsonValue& v)
{
    const double s = Loose::number(v);
    return std::isfinite(s) && s > 0 ? s : 0;
}

double SlideStrip::pauseSeconds(const QJsonValue& v)
{
    // For example 0.2 becomes 1 and 3 stays 3.
    return std::max(kMinPauseSeconds, startSeconds(v));
}

bool SlideStrip::onTop(const Initialize& app, const ScreenPtr& screen)
{
    const Screens* screens = app.get<Screens>();
    // Being on the stage is not enough: the screen's name must also be the one Screens holds as
    // current.
    return screens && screen && screen->onStage() && screens->currentScreen == screen->name();
}
