#pragma once

#include "Startup/ListRow.h"
#include "display/Node.h"
#include "views/itemlists/ListStyle.h"
#include "platform/Http.h"
#include "runtime/Json.h"

#include <QRectF>
#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

class Initialize;
class WebView;
struct WebScriptMessage;

// The body of the search screen: the server's search page in a web view of the row's
// own (not the app's shared one) lying over the row, and the results below it as the
// item rows the screen's preset names (itemlist_view + "_ItemListRow").
//
// The page posts the text of its search field, percent-escaped; from three 16-bit units
// on, the row asks the server for the items that match and stacks them below itself, in
// place of the earlier results. Only the answer to the latest request is laid out. A
// click on a result puts the web view away (the result opens its item) and shows the
// restart button, which brings the page back as it was. The back button of the screen's
// header disposes of the web view; it is hidden whenever another screen comes over the
// search screen or the search screen goes, and shown again when it is on top once more.
//
// Its creator sets screenContainer, parentContainer (the content area: the row is its
// first child, every later child a result), opacity and y. Template children:
// fullColorContainer, rowDiv (a rowDivider), restartSearchBTN (a CTAButtonRounded).
class search_row : public ListRowView, public ListRow {
public:
    explicit search_row(Initialize& app);
    ~search_row() override;
    QString kind() const override { return QStringLiteral("search_row"); }

    enum class PageState { None, Loading, Shown, PutAway, Failed, Disposed };

    // The page's text with its escapes undone ("%XX", "%uXXXX"; anything else as it is);
    // a surrogate without its partner becomes U+FFFD.
    static QString decode(const QString& escaped);
    // Texts from this many 16-bit units on are searched.
    static constexpr int MinimumLength = 3;

    // The search page's address: the server's services page with the app key.
    QUrl searchPage() const;
    // The search request for a decoded text (the older rows: POST to "com_qel" without
    // the user context).
    HttpRequest searchRequest(const QString& text) const;
    // The web view's place in stage pixels: under the fixed headers, the stage's width,
    // the row's height.
    QRectF wvViewport() const;

    // --- what the page and the header do (handlers)
    void javascriptMessageHandler(const WebScriptMessage& message);
    void hideSearchWebView();
    void showSearchWebView();
    void disposeSearchWebView();

    PageState pageState() const { return state_; }
    WebView* webView() const { return wv_.get(); }
    // The result rows standing now, in order.
    std::vector<NodePtr> results() const;

protected:
    // The older rows, which take the text from a field of their own.
    search_row(Initialize& app, bool olderRequest) : search_row(app) { olderRequest_ = olderRequest; }

    void layout() override;
    // What takes the text: the page in the web view, with the restart button.
    virtual void layoutInput();
    void onRemovedFromStage() override;
    // The text to search changed: the results go, and from three units on it is searched.
    void textChanged(const QString& text);

    Initialize& app_;
    double padding_ = 10;
    double rowWidth_ = 400;
    double plateAlpha_ = 1;

private:
    void setUpWebView();
    void webViewReady();
    void pageLoaded(bool ok);
    void clearResults();
    void search(const QString& text);
    void render(const QByteArray& body);
    // Out of sight while another screen is over this one; back when it is on top again.
    void cover();
    void uncover();
    bool onTop() const;
    void place();
    NodePtr restartButton() const;

    std::unique_ptr<WebView> wv_;
    PageState state_ = PageState::None;
    bool visible_ = false; // as the page and the buttons left it
    bool covered_ = false; // another screen is over this one, or it goes
    // POST, the older component name, no user context.
    bool olderRequest_ = false;
    // Numbers the requests: an answer is laid out only when it is the latest one's.
    quint64 searches_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
