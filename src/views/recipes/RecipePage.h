#pragma once

#include "views/items/news_item.h"
#include "views/recipes/RecipeDifficulty.h"

#include <memory>

class InfoBoxStack;
class fixH_extrafield_row;
class varH_extrafield_row;

// What the three recipe pages (recipe_item, recipe2_item, recipe3_item) share: the
// item page's head (picture, video link, icon strip, date, centred title, subtitle)
// with the recipe's difficulty, then the recipe boxes (doses, preparation time,
// cooking time, cost, ingredients, preparation) and under them the full text, the
// extra fields, related recipes, attachments, gallery and closing divider. The pages
// differ only in their difficulty display, which each builds in the hooks below.
//
// The ingredients and preparation boxes know their heights only once they have laid
// themselves out, so the first pass makes the boxes and a second pass
// (keepRendering) stacks them and lays out everything under them when the last
// variable box made raises "boxCompleted" (the preparation box; the ingredients box
// when the recipe has no preparation text). With fixed boxes alone, or none, it runs
// at the end of the first pass. Either way it runs once.
class RecipePage : public news_item {
public:
    RecipePage(Initialize& app, QString name);
    ~RecipePage() override;

    // The boxes made, each null when its value is empty.
    struct Boxes {
        std::shared_ptr<fixH_extrafield_row> doses, prepTime, cookTime, cost;
        std::shared_ptr<varH_extrafield_row> ing, prep;
    };
    const Boxes& boxes() const { return boxes_; }
    // The preparation box's text: the introduction, or the full text when there is
    // none (which then shows only there).
    const QString& preparationText() const { return preparationText_; }
    bool hideFulltext() const { return hideFulltext_; }
    const RecipeDifficulty& difficulty() const { return difficulty_; }
    // Whether the second pass has run.
    bool completed() const { return completed_; }

protected:
    void layOutPage() override;
    void prepare() override;
    void applyTextStyles() override;
    // The head: picture, video link, icons, date, title, difficulty, subtitle.
    void layOutBlocks() override;
    void layOutDate() override;
    bool tintsIcons() const override { return false; }

    // The difficulty display: set up once the page is styled and its columns placed
    // (icon, label text and format, the widget's x), started right after the picture
    // (the bar), placed in the flow under the title (the page whose display takes room).
    virtual void setUpDifficulty() = 0;
    virtual void afterPicture() {}
    virtual void layOutDifficulty() {}

    // Loads an icon of the icon pack into a box of the page.
    void loadIconInto(const NodePtr& box, const QString& iconName, const QString& vAlign = QStringLiteral("center"),
                      const QString& hAlign = QStringLiteral("center")) const;

    RecipeDifficulty difficulty_;

private:
    void makeBoxes();
    void keepRendering(double boxesBottom);

    std::unique_ptr<InfoBoxStack> stack_;
    Boxes boxes_;
    QString preparationText_;
    bool hideFulltext_ = false;
    bool completed_ = false;
};
