#pragma once

#include "views/itemlists/ItemListRow.h"
#include "views/recipes/RecipeDifficulty.h"

#include <QString>

#include <memory>

class TextField;

// The recipe rows of item lists: one recipe per row with its picture, date, title,
// subtitle, the item-list marks and the recipe's difficulty; a tap opens the recipe's
// item screen (or its K2 page) like every item row. The layouts:
//   recipe   the picture across the top (W x 200), under it the difficulty icon, its
//            label, the date, the title and the subtitle, stacked without gaps; a mask
//            insets the picture as a card and the marks with it;
//   recipe0  the picture box at the left, the texts beside it and the difficulty under
//            them, the block centred in the row; drawn from a cached bitmap;
//   recipe2  the picture fills the row, the texts at its top on a shadow, the
//            difficulty at its bottom left;
//   recipe3  the picture across the top with the difficulty bar over its lower edge
//            (the bar moves to the difficulty's place a second after the row first
//            shows), the texts below.
// recipe and recipe0 show no difficulty for a recipe without one; recipe2 and recipe3
// always show theirs. The difficulty is RecipeDifficulty's, as on the recipe pages.
class RecipeRow : public ItemListRow {
public:
    enum class Layout { Recipe, Recipe0, Recipe2, Recipe3 };
    RecipeRow(Initialize& app, QString className, Layout layout);
    ~RecipeRow() override;

    Layout rowLayout() const { return layout_; }

    // --- state after the layout
    RecipeDifficulty difficulty;
    bool pictureShown() const { return pictureShown_; }
    bool difficultyShown() const { return difficultyShown_; }
    // The bar's resting place (recipe3).
    double barOffset() const { return barOffset_; }
    // The end of the stacked block (the texts' running y).
    double nextY = 0;

    // The icon-pack names of the difficulty: the rows' prefix followed by the value,
    // and the bar's fixed icon.
    static inline const QString DifficultyIconPrefix = QStringLiteral("recipe_itemlist_difficulty_");
    static inline const QString BarIcon = QStringLiteral("recipe_itemlist_icon_difficulty");
    // Height of the picture across the top of recipe and recipe3.
    static constexpr double PictureH = 200;

protected:
    void layout() override;
    bool cachesAsBitmap() const override { return layout_ == Layout::Recipe0; }
    void onRemovedFromStage() override;

private:
    void styleTexts();
    void tintAndStretch();
    void layoutRecipe(double H);
    void layoutRecipe0(double H);
    void layoutRecipe2(double H);
    void layoutRecipe3();

    std::shared_ptr<TextField> field(const char* name) const;
    // The date, title and subtitle at x, that wide.
    void placeColumn(double x, double width) const;
    // A transparent box w x h at (0, 0) in imageContainer with the picture loaded.
    void pictureBox(double w, double h, bool load);
    // The difficulty's icon into DifficultyMC; its label's text by the rule.
    void loadDifficultyIcon(const QString& vAlign, const QString& hAlign);
    void setDifficultyLabel(const std::shared_ptr<TextField>& label, bool bare) const;
    void removeDifficulty();

    Layout layout_;
    double p_ = 10, W_ = 400;
    QString picture_;
    bool pictureShown_ = false;
    bool difficultyShown_ = false;
    double barOffset_ = 0;
};

#define SELVOR_RECIPE_ROW(cls, layout)                                                                                 \
    class cls : public RecipeRow {                                                                                     \
    public:                                                                                                            \
        explicit cls(Initialize& app) : RecipeRow(app, QStringLiteral(#cls), Layout::layout) {}                       \
    };
SELVOR_RECIPE_ROW(recipe_ItemListRow, Recipe)
SELVOR_RECIPE_ROW(recipe0_ItemListRow, Recipe0)
SELVOR_RECIPE_ROW(recipe2_ItemListRow, Recipe2)
SELVOR_RECIPE_ROW(recipe3_ItemListRow, Recipe3)
#undef SELVOR_RECIPE_ROW
