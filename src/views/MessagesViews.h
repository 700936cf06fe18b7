#pragma once

class Initialize;
class ViewFactory;

// Registers the views of the page preloader and the small waiting indicator
// (pagePreloaderForeground, preloader_problem_row, PagePreloader) for this app.
void registerMessagesViews(ViewFactory& factory, Initialize& app);
