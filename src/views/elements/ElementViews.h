#pragma once

class Initialize;
class ViewFactory;

// Registers the element views by the class names the server and the other views use:
// the link views (LinkRow, LinkRow_L, LinkRow_XL, LinkBox_half, LinkBox_third,
// LinkRow_dinamic, LinkBox_dinamic), the textual element (textualRow), the font set row
// (FontsetRow) and the buttons (ctaButton, CTAButtonRounded, ui_button_rounded). Each takes the template of
// its name.
void registerElementViews(ViewFactory& factory, Initialize& app);
