/*
 * Lays out a recipe's row in a list, in one of four designs. The shared steps come first: they
 * take the preset and the measures, style and tint the children, and read the favourite state,
 * picture path and difficulty from the record. The chosen design then places picture, texts and
 * difficulty, and leaves in nextY where its flow ended. Children are looked up by name and skipped
 * when absent, so the helpers serve designs with different children. A row leaving the stage ends
 * its bar's motion.
 */
#include "views/recipes/RecipeRows.h"

#include "Initialize.h"
#include "Startup/Helper.h"
#include "Startup/Loaders.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "runtime/Tween.h"
#include "views/TapFilter.h"
#include "views/itemlists/ItemRowKit.h"
#include "views/itemlists/ListStyle.h"

namespace {

const char* const kTexts[] = {"DateTF", "TitleTF", "SubtitleTF"};
const char* const kMasks[] = {"rounded_mask", "circle_mask"};

// A missing node counts as 0 wide, so positions worked out from it close up.
double widthOf(const NodePtr& n) { return n ? n->width() : 0; }

// A label that sizes itself about `anchor` within the box x, w.
void placeLabel(TextField& label, double x, double w, TextAutoSize anchor)
{
    // Auto-size is off while the box is set and the anchor comes last, so the label starts sizing
    // itself from this x and width.
    label.setAutoSize(TextAutoSize::None);
    label.setX(x);
    label.setWidth(w);
    label.setAutoSize(anchor);
}

} // namespace

RecipeRow::RecipeRow(Initialize& app, QString className, Layout layout)
    : ItemListRow(app, std::move(className)), layout_(layout)
{
}

RecipeRow::~RecipeRow() = default;

std::shared_ptr<TextField> RecipeRow::field(const char* name) const
{
    return ListStyle::text(*this, QLatin1String(name));
}

void RecipeRow::placeColumn(double x, double width) const
{
    // Sets only the horizontal place; the vertical one comes later from stackTexts.
    for (const char* name : kTexts)
        if (const auto f = field(name)) {
            f->setX(x);
            f->setWidth(width);
        }
}

// ------------------------------------------------------------------ common steps

void RecipeRow::layout()
{
    if (cachesAsBitmap())
        setCacheAsBitmap(true);
    TapFilter::useTouchPoints(app());
    // Comes before the steps below that read Presets for styles, picture and icons.
    takeStylingPreset();
    p_ = p();
    W_ = W();
    const double H = height();

    // The background takes the size of the fill container when there is one, otherwise that of the
    // row.
    const NodePtr fill = child(QStringLiteral("fullColorContainer"));
    layoutBackground(fill ? fill->width() : W_, fill ? fill->height() : H);
    styleTexts();
    ItemRowKit::nameMarks(*this, Presets);
    tintAndStretch();

    id = datas.str(QStringLiteral("id"));
    isFavorite = ItemRowKit::markFavourite(app(), favoriteMC().get(), id);
    picture_ = ItemRowKit::picturePath(datas, Presets);
    difficulty = RecipeDifficulty::read(app(), datas.value(QStringLiteral("extra_fields")));

    // Each design relies on p_, W_, picture_ and difficulty as set above, so the choice comes
    // after them.
    switch (layout_) {
    case Layout::Recipe: layoutRecipe(H); break;
    case Layout::Recipe0: layoutRecipe0(H); break;
    case Layout::Recipe2: layoutRecipe2(H); break;
    case Layout::Recipe3: layoutRecipe3(); break;
    }

    ctaArguments = tapArguments();
    armTap();
}

void RecipeRow::styleTexts()
{
    ItemRowKit::styleText(*this, QStringLiteral("TitleTF"), Presets, ItemRowKit::TitleFont);
    ItemRowKit::styleText(*this, QStringLiteral("SubtitleTF"), Presets, ItemRowKit::SubtitleFont);
    ItemRowKit::styleText(*this, QStringLiteral("DateTF"), Presets, ItemRowKit::DateFont);
    // The label: the primary format about its centre (recipe, recipe2), the subtitle's
    // from its right edge (recipe0), the secondary one from the left on the bar (recipe3).
    const NodePtr widget = child(QStringLiteral("DifficultyMC"));
    // In recipe3 the label is a child of the difficulty widget, not of the row, so it has to be
    // looked up there.
    const Node& holder = layout_ == Layout::Recipe3 && widget ? *widget : *this;
    const QString prefix = layout_ == Layout::Recipe0   ? ItemRowKit::SubtitleFont
                           : layout_ == Layout::Recipe3 ? ItemRowKit::SecondaryFont
                                                        : ItemRowKit::PrimaryFont;
    if (const auto label = ItemRowKit::styleText(holder, QStringLiteral("DifficultyTF"), Presets, prefix))
        label->setAutoSize(layout_ == Layout::Recipe0   ? TextAutoSize::Right
                           : layout_ == Layout::Recipe3 ? TextAutoSize::Left
                                                        : TextAutoSize::Center);
}

void RecipeRow::tintAndStretch()
{
    const ItemRowKit::Look look = ItemRowKit::look(Presets, ItemRowKit::FillRule::ItemsWithCategoryColour);
    ItemRowKit::tint(*this, look, ItemRowKit::markNames());
    ItemRowKit::stretch(*this, W_);
    if (const NodePtr second = child(QStringLiteral("rowDiv2"))) {
        // Without a configured colour the divider keeps its own.
        if (look.ui)
            Ui::setColor(*second, *look.ui, 0.5);
        second->setWidth(W_);
        // The divider's x is the row's middle while its width is the whole row: it is placed by
        // its centre.
        second->setX(W_ / 2);
    }
    // The shadows are drawn gradients: they only widen.
    for (const char* name : {"shadow", "bottomShadow"})
        if (const NodePtr shadow = child(QLatin1String(name)))
            shadow->setWidth(W_);
}

void RecipeRow::pictureBox(double w, double h, bool load)
{
    const NodePtr holder = child(QStringLiteral("imageContainer"));
    if (!holder)
        return;
    // The picture goes into a box of exactly this size inside the container, not into the
    // container itself. With load false the empty box is still added.
    const NodePtr box = Helper::createEmptyMc(w, h);
    holder->addChild(box);
    if (load)
        ItemRowKit::loadPicture(app(), box, picture_);
}

void RecipeRow::loadDifficultyIcon(const QString& vAlign, const QString& hAlign)
{
    // The icon's name is the prefix followed by the value, so an empty value asks for the bare
    // prefix. Only recipe2 gets here without a value; recipe and recipe0 remove the difficulty
    // instead.
    const NodePtr box = child(QStringLiteral("DifficultyMC"));
    if (Loaders* loaders = app().get<Loaders>(); loaders && box)
        loaders->iconpack(difficulty.iconName(DifficultyIconPrefix), box, Presets.str(QStringLiteral("icons_folder")),
                          QStringLiteral("proportionalInside"), vAlign, hAlign);
}

// With bare set the label stands alone, without the configured pretext, as on recipe3's bar.
void RecipeRow::setDifficultyLabel(const std::shared_ptr<TextField>& label, bool bare) const
{
    // Without a matching pair the label keeps its template text.
    if (label && difficulty.label)
        label->setText(bare ? *difficulty.label : difficulty.shownLabel(app()));
}

void RecipeRow::removeDifficulty()
{
    // Removing the nodes, rather than hiding them, also closes their place in layoutRecipe, which
    // looks them up again when it stacks.
    for (const char* name : {"DifficultyMC", "DifficultyTF"})
        if (const NodePtr n = child(QLatin1String(name)))
            n->removeFromParent();
}

void RecipeRow::onRemovedFromStage()
{
    ItemListRow::onRemovedFromStage();
    // The bar doesn't move on a row that has left: it takes its place at once.
    if (const NodePtr widget = child(QStringLiteral("DifficultyMC")))
        if (const NodePtr bar = widget->child(QStringLiteral("bar")))
            app().tweens().killTweensOf(bar.get(), true);
}

// ------------------------------------------------------------------ recipe

void RecipeRow::layoutRecipe(double H)
{
    (void)H;
    const double p = p_, W = W_;
    const NodePtr icon = child(QStringLiteral("DifficultyMC"));
    const auto label = field("DifficultyTF");
    // Icon and label share the row's centre line: in a row 320 wide with p 10, an icon 40 wide
    // starts at 140, and the label's box runs from 20 to 300, both centred on 160.
    if (icon)
        icon->setX((W - icon->width()) / 2);
    if (label)
        placeLabel(*label, 2 * p, W - 4 * p, TextAutoSize::Center);
    placeColumn(2 * p, W - 4 * p);
    for (const char* name : kMasks)
        if (const NodePtr m = child(QLatin1String(name))) {
            // The mask starts at p and is PictureH - p high, so its bottom edge meets PictureH,
            // where the difficulty begins.
            m->setPosition(2 * p, p);
            m->setWidth(W - 4 * p);
            m->setHeight(PictureH - p);
            m->setVisible(false);
        }

    // The picture; a mask makes it a card inset in the row, without the shadow and the
    // dividers, and the marks move in with it.
    double inset = 0;
    pictureShown_ = !picture_.isEmpty() && child(QStringLiteral("imageContainer"));
    if (pictureShown_) {
        pictureBox(W, PictureH, true);
        // The inset handed to layoutIcons equals the mask's left edge, 2p, and stays 0 when no
        // mask was applied.
        if (ItemRowKit::maskPicture(*this, child(QStringLiteral("imageContainer")), Presets)) {
            for (const char* name : {"shadow", "rowDiv", "rowDiv2"})
                if (const NodePtr n = child(QLatin1String(name)))
                    n->removeFromParent();
            inset = 2 * p;
        }
    } else {
        for (const char* name : {"imageContainer", "rounded_mask", "circle_mask"})
            if (const NodePtr n = child(QLatin1String(name)))
                n->removeFromParent();
    }
    layoutIcons(inset);

    difficultyShown_ = !difficulty.value.isEmpty();
    if (difficultyShown_) {
        loadDifficultyIcon(QStringLiteral("bottom"), QStringLiteral("center"));
        setDifficultyLabel(label, false);
    } else {
        removeDifficulty();
    }

    // One stack without gaps: the difficulty, then the texts.
    double y = pictureShown_ ? PictureH : 2 * p;
    // The stack starts right under the picture, or at 2p without one. A difficulty removed above
    // is no longer found here and takes no height.
    for (const char* name : {"DifficultyMC", "DifficultyTF"})
        if (const NodePtr n = child(QLatin1String(name))) {
            n->setY(y);
            y += n->height();
        }
    stackTexts(y);
    nextY = y;
}

// ------------------------------------------------------------------ recipe0

void RecipeRow::layoutRecipe0(double H)
{
    const double p = p_, W = W_;
    const NodePtr box = child(QStringLiteral("imageContainer"));
    const NodePtr icon = child(QStringLiteral("DifficultyMC"));
    const auto label = field("DifficultyTF");
    const auto title = field("TitleTF");
    // Kept before stacking, because the title may no longer be in the row afterwards and the
    // picture still needs a height to stand at.
    const double titleTemplateY = title ? title->y() : 0;
    const double boxW = widthOf(box);

    // The text column beside the picture, or in its place without one.
    pictureShown_ = box && ItemRowKit::showsPicture(picture_, Presets);
    // With W 320, p 10 and a box 100 wide, the texts start at 130 and are 170 wide; without the
    // picture they start at 20 and are 280 wide.
    const double x = pictureShown_ ? 3 * p + boxW : 2 * p;
    if (box)
        box->setX(2 * p);
    for (const char* name : kMasks)
        if (const NodePtr m = child(QLatin1String(name)))
            m->setX(2 * p);
    placeColumn(x, W - x - 2 * p);
    if (icon)
        icon->setX(x);
    if (label) {
        // The label's box runs from p after the icon to the right margin at W - 2p. Its anchor is
        // the right edge, so a longer text grows towards the icon.
        const double labelX = x + widthOf(icon) + p;
        placeLabel(*label, labelX, W - 2 * p - labelX, TextAutoSize::Right);
    }
    // The container already has the picture's size here, and the column was measured from it, so
    // the picture is loaded straight into it.
    if (pictureShown_) {
        ItemRowKit::loadPicture(app(), box, picture_);
        ItemRowKit::maskPicture(*this, box, Presets);
    } else if (box) {
        box->removeFromParent();
    }
    layoutIcons();

    difficultyShown_ = !difficulty.value.isEmpty();
    if (difficultyShown_) {
        loadDifficultyIcon(QStringLiteral("bottom"), QStringLiteral("left"));
        setDifficultyLabel(label, false);
    } else {
        removeDifficulty();
    }

    // The block: date, title, subtitle, then the difficulty with its label on the icon
    // box's bottom line; centred in the row's height.
    double y = 0;
    // The block is first built from y 0, and its nodes are collected so that they can be shifted
    // together once the total height is known.
    const auto texts = stackTexts(y);
    std::vector<NodePtr> block(texts.begin(), texts.end());
    // The pointers were taken before removeDifficulty and stay non-null after it, so
    // difficultyShown_ has to be tested too.
    if (difficultyShown_ && icon) {
        icon->setY(y);
        block.push_back(icon);
        if (label) {
            // Lines up the bottom edges: with y 100, an icon 40 high and a label 16 high, the
            // label goes to 124 and both end at 140.
            label->setY(y + icon->height() - label->height());
            block.push_back(label);
        }
        y += icon->height();
    }
    nextY = y;
    // A block 80 high in a row of 120 moves down by 20. One taller than the row gets a negative
    // shift and sticks out equally above and below.
    const double shift = (H - y) / 2;
    for (const NodePtr& n : block)
        n->setY(n->y() + shift);

    // The picture stands with the title.
    const double pictureY = title && title->parent() ? title->y() : titleTemplateY;
    if (pictureShown_)
        box->setY(pictureY);
    // The masks take the picture's y, or they would cut out a different area than the one it
    // covers.
    for (const char* name : kMasks)
        if (const NodePtr m = child(QLatin1String(name)))
            m->setY(pictureY);
}

// ------------------------------------------------------------------ recipe2

void RecipeRow::layoutRecipe2(double H)
{
    const double p = p_, W = W_;
    const NodePtr icon = child(QStringLiteral("DifficultyMC"));
    const auto label = field("DifficultyTF");

    // The difficulty always shows, also without a value.
    difficultyShown_ = icon || label;
    loadDifficultyIcon(QStringLiteral("center"), QStringLiteral("center"));
    // The text is set while the label still sizes itself, so its box already fits when auto-size
    // is turned off below.
    setDifficultyLabel(label, false);

    if (icon)
        icon->setX(2 * p);
    placeColumn(2 * p, W - 4 * p);

    // The picture covers the whole row; without one the fill shows.
    pictureShown_ = !picture_.isEmpty() && child(QStringLiteral("imageContainer"));
    // The box is made as big as the row even when there is no picture to load.
    pictureBox(W, H, pictureShown_);

    if (icon) {
        // Leaves p under the icon: in a row 200 high with p 10, an icon 40 high goes to 150.
        icon->setY(H - icon->height() - p);
        if (label) {
            // Left-aligned on the icon's right, whatever its anchor.
            label->setAutoSize(TextAutoSize::None);
            label->setX(icon->x() + icon->width() + p);
            // Centres the label on the icon's height: a label 20 high beside an icon 40 high
            // stands 10 lower than the icon's top.
            label->setY(icon->y() + (icon->height() - label->height()) / 2);
        }
    }
    layoutIcons();

    double y = p;
    const auto texts = stackTexts(y);
    nextY = y;
    // Sums the heights of the texts actually placed, so the shadow covers them plus p above and p
    // below: with p 10 and 60 of text it is 80 high.
    double textsH = 0;
    for (const auto& t : texts)
        textsH += t->height();
    if (const NodePtr shadow = child(QStringLiteral("shadow")))
        shadow->setHeight(2 * p + textsH);
}

// ------------------------------------------------------------------ recipe3

void RecipeRow::layoutRecipe3()
{
    const double p = p_, W = W_;
    const NodePtr widget = child(QStringLiteral("DifficultyMC"));
    difficultyShown_ = bool(widget);
    if (widget) {
        const NodePtr bar = widget->child(QStringLiteral("bar"));
        const NodePtr scale = widget->child(QStringLiteral("barMask"));
        const NodePtr iconBox = widget->child(QStringLiteral("iconCont"));
        // With a scale 120 wide, 4 pairs and level 3 the bar moves to 90. Without a scale there is
        // no length to measure, and the offset is 0.
        barOffset_ = scale ? difficulty.barOffset(scale->width()) : 0;
        RecipeDifficulty::moveBar(app(), bar, barOffset_);
        if (const auto label = ListStyle::text(*widget, QStringLiteral("DifficultyTF"))) {
            setDifficultyLabel(label, true);
            // Centres the label half the scale's height above the widget's origin: a scale 30 high
            // and a label 20 high give -25, so the label spans -25 to -5 around -15.
            label->setY(-((scale ? scale->height() : 0) + label->height()) / 2);
        }
        // The icon is the same for every recipe; here the bar carries the value.
        if (Loaders* loaders = app().get<Loaders>(); loaders && iconBox)
            loaders->iconpack(BarIcon, iconBox, Presets.str(QStringLiteral("icons_folder")),
                              QStringLiteral("proportionalInside"), QStringLiteral("center"), QStringLiteral("center"));
        // The widget's origin stands one icon width in from the 2p margin, which leaves the icon
        // room on its left, and p above the picture's bottom edge.
        widget->setPosition(2 * p + widthOf(iconBox), PictureH - p);
    }
    placeColumn(2 * p, W - 4 * p);
    pictureShown_ = !picture_.isEmpty() && child(QStringLiteral("imageContainer"));
    if (pictureShown_)
        pictureBox(W, PictureH, true);
    layoutIcons();

    // The texts start below the picture's area whether or not a picture shows, so they keep the
    // same place in every row of this design.
    double y = PictureH + p;
    stackTexts(y);
    nextY = y;
}
