#pragma once

#include "display/Node.h"

class Initialize;

// The page preloader's problem row: the configuration's page_preloader_problems text
// over a button ("CTA_button") as wide as the row. Laid out in base units when first
// shown; the page preloader listens to the button.
class preloader_problem_row : public Node {
public:
    static constexpr double Margin = 20;

    explicit preloader_problem_row(Initialize& app);
    QString kind() const override { return QStringLiteral("preloader_problem_row"); }

protected:
    void onFirstShown() override;

private:
    Initialize& app_;
};
