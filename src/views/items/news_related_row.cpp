/*
 * Lays out two kinds of related-item row, tints them in the page's colours and lets a tap open the
 * item's screen. One kind finds its image paths and texts in its own fields and is finished in a
 * single layOut() pass. The other starts from targetViewId alone: layOut() tints it and posts a
 * request, and render() completes it from the answer. Both finish in listenForTaps(), which builds
 * the screen arguments and arms the tap filter. The creator has to set the public fields before
 * layOut() runs, because the colours, the request and the tap target are taken from them there.
 */
#include "views/items/news_related_row.h"

#include "Initialize.h"
#include "Startup/AppStage.h"
#include "Startup/Conf.h"
#include "Startup/Contents.h"
#include "Startup/Loaders.h"
#include "Startup/Screens.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "platform/Http.h"
#include "views/TapFilter.h"

#include <QJsonObject>
#include <QUrl>

namespace {

const QString kApplication = QStringLiteral("application");

void colourText(Node& row, const char* name, quint32 colour)
{
    if (const auto tf = ItemLayout::field(row, QLatin1String(name)))
        tf->setTextColor(colour);
}

} // namespace

// ------------------------------------------------------------------ shared

RelatedRow::RelatedRow(Initialize& app, QString name) : ItemPart(app, std::move(name)) {}

RelatedRow::~RelatedRow() = default;

void RelatedRow::listenForTaps(const QString& id, const QString& title, const QString& subtitle)
{
    // Starts from empty arguments, so nothing set by an earlier call is left in them.
    args_ = ScreenArguments();
    // The separator is there even when a part is empty: "Cup" and "Final" give "Cup||Final", "Cup"
    // alone gives "Cup||".
    args_.screen.set(QStringLiteral("name"), title + QStringLiteral("||") + subtitle);
    args_.screen.set(QStringLiteral("targetView"), QStringLiteral("item"));
    args_.screen.set(QStringLiteral("targetViewId"), id);
    args_.screen.set(QStringLiteral("preset"), preset_.str(QStringLiteral("item_show_related_view_preset")));
    args_.elements = QJsonObject();
    // The row owns tap_, so a strong pointer in the handler could keep the row alive through its
    // own filter. The row must be held by a shared_ptr, otherwise this pointer is empty and a tap
    // does nothing.
    const std::weak_ptr<Node> self = weak_from_this();
    tap_ = TapFilter::arm(app(), child(QStringLiteral("CTA_button")), [this, self] {
        const NodePtr me = self.lock();
        if (!me)
            return;
        // args_ is read at the moment of the tap, and the locked pointer keeps the row alive
        // during the call.
        if (Screens* screens = app().get<Screens>())
            screens->getScreen(args_, appStage(app()), false, false, me);
    });
}

// The path is appended to the domain root as it stands. The box's present width and height go
// along as the target size, so the box needs its size before this call.
void RelatedRow::loadImage(const NodePtr& box, const QString& path, const QString& scale)
{
    if (Loaders* loaders = app().get<Loaders>())
        loaders->loadImage(ItemLayout::domainRoot(app()) + path, 0.5, box, box->width(), box->height(), {}, scale);
}

// ------------------------------------------------------------------ news_related_row

news_related_row::news_related_row(Initialize& app) : RelatedRow(app, QStringLiteral("news_related_row")) {}

// Works from left to right: image, texts, chevron. With a row width of 640, an indent of 20 and an
// image 100 wide, the image stands at 40 and the texts start at 160 with a width of 440.
void news_related_row::layOut()
{
    const double R = rowH_, W = rowW_, p = indent_;
    TapFilter::useTouchPoints(app());
    const NodePtr image = child(QStringLiteral("imageContainer"));
    const NodePtr masks[] = {child(QStringLiteral("rounded_mask")), child(QStringLiteral("circle_mask"))};
    const NodePtr chevronBox = child(QStringLiteral("chevronContainer"));
    const double iw = image ? image->width() : 0;
    if (image) {
        image->setPosition(2 * p, (R - image->height()) / 2);
        // The masks share the image's corner, so whichever is chosen below covers the image
        // exactly where it stands.
        for (const NodePtr& m : masks)
            if (m)
                m->setPosition(image->x(), image->y());
    }
    double textX = 3 * p + iw;
    double textW = W - textX - 2 * p;
    for (const char* name : {"fullColorContainer", "CTA_button"})
        if (const NodePtr n = child(QLatin1String(name)))
            n->setWidth(W);
    if (const NodePtr div = child(QStringLiteral("rowDiv"))) {
        div->setWidth(W - 4 * p);
        // Placed by its middle: in a row of 640 with an indent of 20 the divider is 560 wide,
        // which leaves 40 free at each end.
        div->setX(W / 2);
    }

    const ItemLayout::PageColours c = colours();
    if (const NodePtr fill = child(QStringLiteral("fullColorContainer")))
        Ui::setColor(*fill, c.ui, opacity);
    colourText(*this, "TitleTF", c.base);
    colourText(*this, "SubtitleTF", c.sub);
    if (const NodePtr div = child(QStringLiteral("rowDiv")))
        Ui::setColor(*div, c.ui, 0.5);
    if (chevronBox && preset_.flag(QStringLiteral("item_colorize_icons")))
        Ui::setColor(*chevronBox, c.ui, 1);

    // The image, clipped by the mask the list rows use (only the template's two).
    if (image && !icon.isEmpty()) {
        loadImage(image, icon, QStringLiteral("proportionalOutside"));
        const QString shape = preset_.str(QStringLiteral("itemlist_items_show_image_mask"));
        // A value other than these two means no mask, and the loop below then takes both shapes
        // out of the row.
        const NodePtr mask = shape == QLatin1String("rounded") ? masks[0]
                             : shape == QLatin1String("circle") ? masks[1]
                                                                 : nullptr;
        if (mask)
            image->setMask(mask);
        for (const NodePtr& m : masks)
            if (m && m != mask)
                removeChild(m);
    } else {
        // Gives the texts the room of the missing image and one indent: in the example above they
        // start at 40 and are 560 wide.
        textX -= iw + p;
        textW += iw + p;
        if (image)
            removeChild(image);
        for (const NodePtr& m : masks)
            if (m)
                removeChild(m);
    }

    if (chevronBox && !chevron.isEmpty()) {
        loadImage(chevronBox, chevron, QStringLiteral("proportionalInside"));
        // The chevron ends one indent before the right edge. With a width of 30 in the same
        // example it stands at 590, and the texts beside an image shrink from 440 to 410.
        chevronBox->setX(W - chevronBox->width() - p);
        // The texts end an indent before the chevron.
        textW = std::min(textW, chevronBox->x() - p - textX);
    } else if (chevronBox) {
        removeChild(chevronBox);
    }

    // Position and width are settled before the texts go in, so the centring below works on fields
    // of their final width.
    for (const char* name : {"TitleTF", "SubtitleTF", "DetailsTF"})
        if (const auto tf = ItemLayout::field(*this, QLatin1String(name))) {
            tf->setX(textX);
            tf->setWidth(textW);
        }
    const auto shownTitle = ItemLayout::showText(*this, QStringLiteral("TitleTF"), title);
    const auto shownSubtitle = ItemLayout::showText(*this, QStringLiteral("SubtitleTF"), subtitle);
    ItemLayout::removeChild(*this, QStringLiteral("DetailsTF"));
    ItemLayout::centreLines(R, shownTitle, {shownSubtitle});

    listenForTaps(targetViewId, title, subtitle);
}

// ------------------------------------------------------------------ news_related_row_P

news_related_row_P::news_related_row_P(Initialize& app) : RelatedRow(app, QStringLiteral("news_related_row_P")) {}

news_related_row_P::~news_related_row_P() = default;

// Applies colours alone. Where the texts stand depends on whether the item has an image, which is
// known when render() gets the answer.
void news_related_row_P::layOut()
{
    TapFilter::useTouchPoints(app());
    const ItemLayout::PageColours c = colours();
    if (const NodePtr fill = child(QStringLiteral("fullColorContainer")))
        Ui::setColor(*fill, c.ui, opacity);
    colourText(*this, "TitleP1", c.base);
    colourText(*this, "counterTF", c.base);
    colourText(*this, "TitleP2", c.sub);
    if (const NodePtr div = child(QStringLiteral("rowDiv")))
        Ui::setColor(*div, c.ui, 1);
    request();
}

void news_related_row_P::request()
{
    // Without an id there is nothing to ask for; no request goes out, so render() never runs and
    // the row stays untappable.
    if (targetViewId.isEmpty()) {
        app().debug(kApplication, QStringLiteral("a related row without an item id: it stays empty"));
        return;
    }
    const Conf* conf = app().get<Conf>();
    const Contents* contents = app().get<Contents>();
    const QString address = contents ? contents->componentPath() : ItemLayout::domainRoot(app()) + QStringLiteral("index.php");
    // The same component as every other request of the app.
    const FormVars vars = {
        {QStringLiteral("appkey"), app().config().APP_KEY},
        {QStringLiteral("option"), AppConstants::QEL_CODENAME},
        {QStringLiteral("view"), QStringLiteral("item")},
        {QStringLiteral("relcatef"), conf ? conf->Params.str(QStringLiteral("rel_catid_ef")) : QString()},
        {QStringLiteral("imageQuality"), preset_.str(QStringLiteral("item_image_quality"))},
        {QStringLiteral("split"), preset_.str(QStringLiteral("splitTitle"))},
        {QStringLiteral("id"), targetViewId},
    };
    // The answer may come after the row is gone. The token expires with the row, and it has to be
    // tested before anything reached through this, app() included.
    const std::weak_ptr<int> alive = alive_;
    const QString what = QStringLiteral("itemLoader") + targetViewId;
    app().platform().http->send(HttpRequest::post(QUrl(address), vars), [this, alive, what](const HttpResponse& r) {
        if (alive.expired())
            return;
        // Begins as the transport error and is handed to the parser when the transfer succeeded,
        // so the log below can name either cause.
        QString why = r.error;
        std::optional<Record> answer;
        if (r.ok)
            answer = Record::parse(r.body, &why);
        const QJsonValue item = answer ? answer->record(QStringLiteral("contents")).value(QStringLiteral("content_params"))
                                       : QJsonValue();
        // One test covers a failed transfer, an unreadable body and an answer without the item,
        // since each leaves a value that is not an object.
        if (!item.isObject()) {
            app().debug(kApplication, QStringLiteral("%1: no item in the answer (%2): the related row stays empty")
                                          .arg(what, why.isEmpty() ? QStringLiteral("no contents") : why));
            return;
        }
        render(Record(item.toObject()));
    });
}

void news_related_row_P::render(const Record& item)
{
    const double R = rowH_;
    const double rowW = width();
    const NodePtr image = child(QStringLiteral("imageContainer"));
    const QString path = ItemLayout::text(item.value(QStringLiteral("image")));
    if (image && !path.isEmpty()) {
        loadImage(image, path, QStringLiteral("proportionalInside"));
    } else {
        // With no image the texts spread over the row with 20 free on each side: a row 600 wide
        // gives them 560.
        for (const char* name : {"TitleP1", "TitleP2", "counterTF"})
            if (const auto tf = ItemLayout::field(*this, QLatin1String(name))) {
                tf->setX(20);
                tf->setWidth(rowW - 40);
            }
        if (image)
            removeChild(image);
    }
    const QString title = ItemLayout::text(item.value(QStringLiteral("title")));
    const QString subtitle = ItemLayout::text(item.value(QStringLiteral("subtitle")));
    const auto shownTitle = ItemLayout::showText(*this, QStringLiteral("TitleP1"), title);
    const auto shownSubtitle = ItemLayout::showText(*this, QStringLiteral("TitleP2"), subtitle);
    ItemLayout::removeChild(*this, QStringLiteral("counterTF"));
    ItemLayout::centreLines(R, shownTitle, {shownSubtitle});
    // Has to follow centreLines(), which settles the title's height in the row. The parent test
    // leaves out an image removed above, whose pointer is still set.
    if (shownTitle && image && image->parent() == this)
        image->setY(shownTitle->y());
    rendered_ = true;
    const QString id = ItemLayout::text(item.value(QStringLiteral("id")));
    // The id in the answer wins over the requested one, which serves when the answer has none.
    listenForTaps(id.isEmpty() ? targetViewId : id, title, subtitle);
}
