/*
 * Follows a scanned code from the scanner to what the app does with it: open a screen, show an
 * alert, open an address or ask the server. In the fixture a fake scanner hands text and symbology
 * to Scan, and fakes for navigation, HTTP and URLs record the outcome. Most tests start a scan,
 * deliver one code, advance the clock and inspect those records. The last test instead runs the
 * on-stage scanner view with a still picture and the ZXing reader.
 */
#include "Startup/AlertContents.h"
#include "Startup/Effects.h"
#include "Startup/Geo.h"
#include "Startup/Messages.h"
#include "Startup/Permissions.h"
#include "Startup/Scan.h"
#include "platform/CodeScanner.h"
#include "platform/desktop/ZxingCodeReader.h"
#include "display/InputEvents.h"

#include "support/MessagingApp.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <gtest/gtest.h>

namespace {

using Auth = Scanner::Authorisation;

// The app inside t owns the components; scan only points to the one created in SetUp.
struct ScanTest : ::testing::Test {
    MessagingApp t;
    Scan* scan = nullptr;

    void SetUp() override
    {
        // Set before Scan is created, because its overlay is requested from the path given here
        // without a scan being started.
        t.params(R"({"alert_preset":"5","alert_useSystemDialog":"0","scanner_cancel":"Annulla",
                     "scanner_heading":"Scansiona","scanner_message":"","scanner_ui_color":"#E30613",
                     "scanner_text_color":"#FFFFFF","scanner_symbologies":"EAN13,QR",
                     "scanner_refocus_interval":"2000","scanner_overlay":"images/scanner/overlay.png"})");
        t.language(R"({"UNDERSTOOD":"Ho capito","CANCEL":"Annulla","OPEN":"Apri",
                       "SCANNER_CODE_UNKNOWN":"Codice sconosciuto","SCANNER_CODE_UNKNOWN_MESSAGE":"<p>Niente</p>",
                       "SCANNER_URL_DETECTED":"Indirizzo","SCANNER_URL_DETECTED_MESSAGE":"<p>Apri?</p>",
                       "MESSAGE_TITLE_PERMISSION_PROBLEM":"Permesso",
                       "MESSAGE_CAMERA_PERMISSION_DENIED":"<p>Negato</p>",
                       "MESSAGE_CAMERA_PERMISSION_RESTRICTED":"<p>Limitato</p>"})");
        t.navigation().isMainLoaded = true;
        t.app->create<Messages>();
        t.app->create<Effects>();
        t.app->create<Permissions>();
        t.app->create<Geo>();
        scan = &t.app->create<Scan>();
        // Lets startScan begin at once in tests that aren't about the permission.
        scanner().setAuthorisation(Auth::Authorised);
        t.clock.advance(1);
    }

    FakeScanner& scanner() { return *t.fakes.scanner; }
    FakeHttpTransport& http() { return *t.fakes.http; }
    FakeNavigation& nav() { return t.navigation(); }
    Permissions& permissions() { return t.app->need<Permissions>(); }

    // A code read by a scan the user started.
    void read(const QString& text, int symbology)
    {
        // The scan comes first because the fake's read has to be accepted. A failed ASSERT_TRUE
        // leaves only this helper, and the calling test goes on.
        scan->startScan();
        ASSERT_TRUE(scanner().read(text, symbology));
        t.clock.advance(1);
    }
    // The alert the last screen request opened; nullopt when the last one wasn't an alert.
    std::optional<AlertContents> lastAlert() const
    {
        // The cast is needed because nav() isn't const; the list is only read.
        const auto& screens = const_cast<ScanTest*>(this)->nav().screens;
        // Alerts are opened as screens too, with "alert" as target view and their contents as a
        // JSON record, which is decoded again below.
        if (screens.empty() || screens.back().args.screen.str("targetView") != "alert")
            return std::nullopt;
        return AlertContents::fromJson(screens.back().args.screen.record("staticContents").json());
    }
    // Clears the flag only; the recorded alert screen stays in the list.
    void closeAlert() { t.app->need<Messages>().alertActive = false; }
};

TEST_F(ScanTest, QrCodesByContent)
{
    // A row expects a screen or an alert, not both. A text with a usable screen link opens its
    // screen; otherwise it is searched for an address, and without one the unknown-code alert
    // appears.
    const struct {
        const char* text;
        const char* screen; // the screen opened ("" none)
        const char* alert;  // the alert's action ("" none)
    } table[] = {
        {R"({"title":"Pasta||500 g","view":"item","id":"77","preset":"12"})", "Pasta||500 g", ""},
        {R"({"title":"Pasta","view":"item","id":0,"preset":"12"})", "", "close"}, // id 0 counts as empty
        {R"({"view":"external","id":"https://www.selvor.it/x"})", "", "navigate"}, // not a screen link: address test
        {"Vieni a trovarci: https://www.selvor.it/negozi, ti aspettiamo", "", "navigate"},
        {"http://localhost/x", "", "close"}, // a host of one part is no address
        {"Buona spesa", "", "close"},
    };
    for (const auto& row : table) {
        nav().screens.clear();
        closeAlert();
        // The fake counts over the whole test, so each row compares with the count before it.
        const int stops = scanner().stops();
        read(QString::fromUtf8(row.text), Symbology::QrCode);
        EXPECT_EQ(scanner().stops(), stops + 1) << row.text << ": every result ends the scan";
        const auto alert = lastAlert();
        EXPECT_EQ(alert ? alert->action : QString(), QString::fromLatin1(row.alert)) << row.text;
        // An alert is itself the last recorded screen, so it must be ruled out before its name is
        // taken for an opened one.
        const QString opened = nav().screens.empty() || alert ? QString() : nav().lastScreenName();
        EXPECT_EQ(opened, QString::fromUtf8(row.screen)) << row.text;
    }
    // One sound for each of the six rows, including the codes that lead nowhere.
    EXPECT_EQ(t.fakes.sounds->played().count(SoundKind::Scanner), 6);
}

TEST_F(ScanTest, AScreenLinkOpensItsScreen)
{
    read(R"({"title":"Pasta||500 g","view":"item","id":"77","preset":"12","screenParams":"x"})", Symbology::QrCode);
    // The assertion guards the call to back() below, which needs a non-empty list.
    ASSERT_EQ(nav().screens.size(), 1u);
    const auto& call = nav().screens.back();
    EXPECT_FALSE(call.isMain);
    EXPECT_EQ(call.args.screen.str("targetView"), "item");
    // The link's id and view arrive under other names, targetViewId and targetView.
    EXPECT_EQ(call.args.screen.str("targetViewId"), "77");
    EXPECT_EQ(call.args.screen.str("preset"), "12");
}

TEST_F(ScanTest, AFlylinkIsResolvedByTheServerOnly)
{
    // These reach the server as l and u, checked below.
    t.defaults->usergroups = QStringLiteral("1,3");
    t.defaults->userLogged = true;
    t.defaults->userid = QStringLiteral("55");
    http().onView("flylinks", FakeAnswer::json(QByteArray(R"({"title":"Offerte","view":"itemlist","id":"24","preset":"2"})")));
    // With an API call as well: the flylink wins.
    read(R"({"flylink":"PROMO24","apicall":"https://evil.example/x"})", Symbology::QrCode);
    // Exactly one request, so the address under apicall was not called.
    ASSERT_EQ(http().count(), 1);
    const HttpRequest& r = http().last();
    EXPECT_EQ(r.url.toString(), t.app->config().DOMAIN_ROOT + "index.php");
    EXPECT_EQ(r.var("option"), "com_vennot");
    EXPECT_EQ(r.var("view"), "flylinks");
    EXPECT_EQ(r.var("id"), "PROMO24");
    EXPECT_EQ(r.var("l"), "1,3");
    EXPECT_EQ(r.var("u"), "55");
    ASSERT_EQ(nav().screens.size(), 1u);
    EXPECT_EQ(nav().lastScreenName(), "Offerte");
    EXPECT_EQ(nav().screens.back().args.screen.str("targetView"), "itemlist");

    // Another component; an unknown flylink opens nothing and tells nothing.
    http().clearRecord();
    // The cleared record makes the count of 1 below belong to the second scan alone. Screens are
    // not cleared.
    http().onVars({{"view", "flylinks"}, {"id", "NOPE"}}, FakeAnswer::httpStatus(404, R"({"error":"no"})"));
    read(R"({"flylink":"NOPE","cmp":"com_altro"})", Symbology::QrCode);
    ASSERT_EQ(http().count(), 1);
    // The link's cmp replaces the default component in the request.
    EXPECT_EQ(http().last().var("option"), "com_altro");
    // Still the one screen opened by the first flylink, which is also why lastAlert finds no
    // alert.
    EXPECT_EQ(nav().screens.size(), 1u);
    EXPECT_FALSE(lastAlert());
}

TEST_F(ScanTest, TheAddressAlertShowsTheScannedTextAsTextAndOpensOnlyItsAddress)
{
    // The alert's message is HTML, so scanned markup has to be escaped or it would be rendered.
    // The address ends before the full stop that closes the sentence.
    const QString text = QStringLiteral(R"(<img src="x"><a href="appdata=|">Clic</a> su https://www.selvor.it/offerte?a=1&b=2. Ciao)");
    read(text, Symbology::QrCode);
    const auto alert = lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->action, "navigate");
    EXPECT_EQ(alert->title, "Indirizzo");
    EXPECT_TRUE(alert->message.startsWith("<p>Apri?</p><br/><strong>&lt;img src=&quot;x&quot;&gt;&lt;a href="));
    EXPECT_FALSE(alert->message.contains("<img")) << alert->message.toStdString();
    // The ampersand is escaped in the message shown, while externalUrl keeps the plain one so that
    // the link still works.
    EXPECT_TRUE(alert->message.contains("a=1&amp;b=2. Ciao</strong>"));
    EXPECT_TRUE(alert->cancelable);
    EXPECT_EQ(alert->externalUrl, "https://www.selvor.it/offerte?a=1&b=2");

    // Its open option goes through the URL opener.
    const int open = int(std::find_if(alert->options.begin(), alert->options.end(),
                                      [](const AlertOption& o) { return o.id == AlertOptionIds::NavigateOpen; }) -
                         alert->options.begin());
    t.app->need<Messages>().chooseOption(*alert, open);
    ASSERT_EQ(t.fakes.urls->opened().size(), 1);
    EXPECT_EQ(t.fakes.urls->opened().front(), QUrl("https://www.selvor.it/offerte?a=1&b=2"));
}

TEST_F(ScanTest, OutsideAddressesOfLinksGoOnlyThroughTheAllowList)
{
    // Codabar runs its text as an app link: plain digits do nothing.
    read("123456", Symbology::Codabar);
    EXPECT_TRUE(nav().screens.empty());
    // Of the four only the https address is opened; the other schemes are dropped without an
    // alert, which would show up among the screens. The same kind of link in a QR code gives the
    // address alert instead of opening directly.
    for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "intent://x", "https://www.selvor.it/ok"}) {
        const QString link = QStringLiteral(R"({"view":"external","id":"%1"})").arg(QLatin1String(address));
        read(link, Symbology::SqCode);
    }
    ASSERT_EQ(t.fakes.urls->opened().size(), 1);
    EXPECT_EQ(t.fakes.urls->opened().front(), QUrl("https://www.selvor.it/ok"));
    EXPECT_TRUE(nav().screens.empty());
}

TEST_F(ScanTest, ProductBarcodesAreLookedUpWithTheSymbologyAndPosition)
{
    // A position is sent with a lookup once location use is granted and Geo holds one.
    t.fakes.locationAuthorisation->change(LocationAuthorisation::Status::Granted);
    auto& geo = t.app->need<Geo>();
    geo.currentLat = 45.4642035;
    geo.currentLon = 9.19;
    // Four kinds of answer, told apart by the code: a screen link, a title with a message, an
    // answer with neither, and a failed connection.
    http().onVars({{"task", "barcode"}, {"code", "8001234567897"}},
                  FakeAnswer::json(QByteArray(R"({"title":"Pasta||500 g","view":"item","id":"77","preset":"12"})")));
    http().onVars({{"task", "barcode"}, {"code", "8007654321019"}},
                  FakeAnswer::json(QByteArray(R"({"title":"Prodotto","message":"<p>Non in catalogo</p>"})")));
    http().onVars({{"task", "barcode"}, {"code", "8000000000019"}}, FakeAnswer::json(QByteArray(R"({"status":"?"})")));
    http().onVars({{"task", "barcode"}, {"code", "400"}}, FakeAnswer::failure("connection refused"));

    read("8001234567897", Symbology::Ean13);
    ASSERT_EQ(http().count(), 1);
    const HttpRequest& r = http().last();
    EXPECT_EQ(r.method, HttpRequest::Method::Get);
    EXPECT_EQ(r.var("option"), "com_vennot");
    EXPECT_EQ(r.var("view"), "services");
    EXPECT_EQ(r.var("task"), "barcode");
    EXPECT_EQ(r.var("sym"), "13");
    // All decimals must survive; the usual six significant digits would cut this to 45.4642.
    EXPECT_EQ(r.var("lat"), "45.4642035");
    EXPECT_EQ(r.var("lon"), "9.19");
    EXPECT_FALSE(r.var("appkey").isEmpty());
    ASSERT_EQ(nav().screens.size(), 1u);
    EXPECT_EQ(nav().screens.back().args.screen.str("targetViewId"), "77");

    read("8007654321019", Symbology::Ean13);
    auto alert = lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->action, "close");
    // Title and message come from the server here, unlike the next answer, which falls back to the
    // app's own texts.
    EXPECT_EQ(alert->title, "Prodotto");
    EXPECT_EQ(alert->message, "<p>Non in catalogo</p>");
    closeAlert();

    read("8000000000019", Symbology::Ean13);
    alert = lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Codice sconosciuto");
    closeAlert();

    // A failed lookup shows nothing; with location use off no position goes out.
    const std::size_t before = nav().screens.size();
    t.defaults->geoEnabled = false;
    read("400", Symbology::Code128);
    EXPECT_EQ(http().last().var("sym"), "128");
    // Geo still holds its coordinates; with geoEnabled off they are replaced by 0.
    EXPECT_EQ(http().last().var("lat"), "0");
    EXPECT_EQ(nav().screens.size(), before);
}

TEST_F(ScanTest, CameraPermissionStates)
{
    // An undecided or unknown state asks the system and shows no alert; a refusal shows an alert
    // and doesn't ask again. ShouldExplain shares the text of Denied, while Restricted has its
    // own.
    const struct {
        Auth state;
        bool allowed;
        const char* alert; // message of the alert ("" none)
        bool asks;
    } table[] = {
        {Auth::Authorised, true, "", false},
        {Auth::Denied, false, "<p>Negato</p>", false},
        {Auth::ShouldExplain, false, "<p>Negato</p>", false},
        {Auth::Restricted, false, "<p>Limitato</p>", false},
        {Auth::NotDetermined, false, "", true},
        {Auth::Unknown, false, "", true},
    };
    for (const auto& row : table) {
        nav().screens.clear();
        closeAlert();
        // Cleared so that a row can't pass on the permission left by the one before.
        permissions().CameraAuthorized = false;
        // Chosen before the state changes, so a request made in this row can't turn into a granted
        // one.
        scanner().setAnswer(Auth::Denied);
        scanner().setAuthorisation(row.state);
        nav().screens.clear(); // the change itself runs the check: start from here
        closeAlert();
        // Both fakes keep running totals, so they are read after the state change and compared as
        // differences.
        const int requests = scanner().authorisationRequests();
        const int starts = int(scanner().starts().size());
        scan->startScan();
        EXPECT_EQ(permissions().CameraAuthorized, row.allowed) << int(row.state);
        EXPECT_EQ(int(scanner().starts().size()), starts + (row.allowed ? 1 : 0)) << int(row.state);
        const auto alert = lastAlert();
        EXPECT_EQ(alert ? alert->message : QString(), QString::fromLatin1(row.alert)) << int(row.state);
        if (alert) {
            EXPECT_EQ(alert->title, "Permesso");
        }
        EXPECT_EQ(scanner().authorisationRequests(), requests + (row.asks ? 1 : 0)) << int(row.state);
        // Ends the scan that the authorised row started, so the next row begins idle.
        scanner().stop();
    }

    // Asked, the user allows: the flag follows at once and the next tap scans.
    scanner().setAuthorisation(Auth::NotDetermined);
    scanner().setAnswer(Auth::Authorised);
    scan->startScan();
    // The first tap only asks; the answer doesn't start a scan by itself.
    EXPECT_FALSE(scanner().scanning());
    t.clock.advance(1);
    EXPECT_TRUE(permissions().CameraAuthorized);
    scan->startScan();
    EXPECT_TRUE(scanner().scanning());
}

TEST_F(ScanTest, OptionsComeFromTheConfiguration)
{
    ScanOptions o = scan->options();
    EXPECT_EQ(o.symbologies, "EAN13,QR");
    EXPECT_EQ(o.heading, std::optional<QString>("Scansiona"));
    EXPECT_FALSE(o.message) << "an empty message is not set";
    EXPECT_EQ(o.cancelLabel, "Annulla");
    // The configured "#E30613" arrives as a number.
    EXPECT_EQ(o.uiColour, 0xE30613u);
    EXPECT_EQ(o.textColour, 0xFFFFFFu);
    EXPECT_EQ(o.refocusInterval, "2000");
    // Without scan_mode set to "viewport" the scan fills the screen and no frame is given.
    EXPECT_FALSE(o.viewport);
    EXPECT_EQ(o.maxResults, 1);
    EXPECT_TRUE(o.rearCamera && o.torchAuto && o.overlayAtOwnSize);

    // The frame over the app is as wide as the stage; its other sides are in base units.
    t.params(R"({"scan_mode":"viewport","scan_viewport_x":"10","scan_viewport_y":"120","scan_viewport_h":"300"})");
    const Stg& stg = t.app->need<Stg>();
    // Options are built from the current parameters on each call, so the change above takes effect
    // without a new Scan.
    o = scan->options();
    ASSERT_TRUE(o.viewport);
    // x, y and height are multiplied by the stage scale, the width is not. At a scale of 2 the
    // frame would be 20, 240, the stage width and 600.
    EXPECT_EQ(*o.viewport, QRectF(stg.stageScale * 10, stg.stageScale * 120, stg.stageW, stg.stageScale * 300));
    scan->startScan();
    ASSERT_FALSE(scanner().starts().isEmpty());
    EXPECT_EQ(scanner().starts().back().viewport, o.viewport);
}

TEST_F(ScanTest, TheOverlayLoadsFromTheServerAndScansWorkWithoutIt)
{
    // Already requested during SetUp; no scan has been started in this test.
    ASSERT_FALSE(t.fakes.images->requests().isEmpty());
    EXPECT_EQ(t.fakes.images->requests().back().url, QUrl(t.app->config().DOMAIN_ROOT + "images/scanner/overlay.png"))
        << "one slash between the base address and the path";
    EXPECT_FALSE(scan->overlay().isNull());
    EXPECT_EQ(scan->options().overlay.size(), QSize(8, 8));

    // A fresh app whose overlay fails: its codes are still handled.
    MessagingApp other;
    other.params(R"({"scanner_overlay":"images/none.png"})");
    other.navigation().isMainLoaded = true;
    // With an empty size the fake yields no usable picture, so the overlay stays null.
    other.fakes.images->setAnyImage(QSize(), QColor());
    // Effects and Geo are left out here: a screen link is handled without them.
    other.app->create<Messages>();
    other.app->create<Permissions>();
    Scan& s = other.app->create<Scan>();
    other.fakes.scanner->setAuthorisation(Auth::Authorised);
    other.clock.advance(1);
    EXPECT_TRUE(s.overlay().isNull());
    s.startScan();
    ASSERT_TRUE(other.fakes.scanner->read(R"({"title":"A","view":"item","id":"1","preset":"2"})", Symbology::QrCode));
    // No clock step in between: a screen link is followed while the code is being delivered.
    EXPECT_EQ(other.navigation().screens.size(), 1u);
}

// The app's scanner on the stage: its full-screen view over everything, one code per
// scan from the picture, and the cancel button.
TEST(CodeScannerView, ReadsOneCodeFromItsPicturesAndCancels)
{
    ManualClock clock(0);
    Scheduler scheduler(clock);
    auto stage = Stage::create(scheduler, QSize(1080, 2340));
    // Gives the scanner view something to lie over, and is the one child left once the view has
    // gone.
    auto other = Node::create("screen");
    stage->addChild(other);
    Fonts fonts;
    fonts.registerFrom();

    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(
        std::string("Buona spesa"), 400, 400);
    QImage picture(bits.width(), bits.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            picture.setPixel(x, y, bits.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));

    // Frames and reader are passed in, so a still picture can stand in for the camera while
    // decoding is done by ZXing. The scanner takes ownership of the frame source.
    CodeScanner scanner(scheduler, std::make_unique<StillFrames>(scheduler, picture, 100), ZxingCodeReader::factory());
    // Tells the scanner which stage its view goes on, so it has to come before start.
    scanner.setSurface(stage, &fonts);
    QStringList found;
    int cancelled = 0;
    scanner.addListener(Scanner::Found, [&](Event& e) {
        found << e.field("text").toString() + "/" + e.field("symbology").toString();
    });
    scanner.addListener(Scanner::Cancelled, [&](Event&) { ++cancelled; });

    ScanOptions o;
    o.heading = QStringLiteral("Scansiona");
    o.message = QStringLiteral("Inquadra il codice");
    o.cancelLabel = QStringLiteral("Annulla");
    o.overlay = QImage(640, 640, QImage::Format_ARGB32);
    o.unit = 2.7;
    scanner.start(o);
    ASSERT_TRUE(scanner.view());
    EXPECT_EQ(stage->childAt(stage->numChildren() - 1), scanner.view()) << "drawn over everything";
    for (const char* part : {"headerBar.headingTF", "headerBar.messageTF", "cancelBtn", "overlay", "camera"})
        EXPECT_TRUE(scanner.view()->find(part)) << part;
    EXPECT_FALSE(scanner.view()->child("viewfinder")) << "the server's overlay replaces ours";

    // Stops 10 ms short of the first read, which shows that no frame is read as soon as the scan
    // starts.
    clock.advance(CodeScanner::READ_INTERVAL_MS - 10);
    EXPECT_TRUE(found.isEmpty()) << "the camera settles first";
    // The same picture stays in front of the reader, yet the result is reported once. The 64 after
    // the slash is the QR symbology number.
    clock.advance(400);
    EXPECT_EQ(found, QStringList{"Buona spesa/64"}) << "one code per scan";
    EXPECT_TRUE(scanner.scanning()) << "the view stays until the app stops the scan";
    scanner.stop();
    EXPECT_FALSE(scanner.view());
    // stop() removes the view from the stage again, leaving the other node.
    EXPECT_EQ(stage->numChildren(), 1);

    // A frame scan, cancelled by its close mark.
    o.viewport = QRectF(0, 324, 1080, 810);
    scanner.start(o);
    ASSERT_TRUE(scanner.view());
    EXPECT_EQ(scanner.view()->boundsIn(stage.get()), QRectF(0, 324, 1080, 810));
    const NodePtr close = scanner.view()->child("closeBtn");
    ASSERT_TRUE(close);
    // Touches are given in stage coordinates, so the mark's origin is mapped through its parents
    // first.
    const QPointF at = close->localToGlobalTransform().map(QPointF(0, 0));
    // Press and release at the same point, 50 ms apart, make a tap.
    stage->touchBegin(1, at, clock.nowMs());
    stage->touchEnd(1, at, clock.nowMs() + 50);
    EXPECT_EQ(cancelled, 1);
    // Cancelling ends the scan by itself, without a call to stop().
    EXPECT_FALSE(scanner.scanning());
    clock.advance(1000);
    // Still the result of the first scan: the cancelled one reads nothing more, although a second
    // has passed.
    EXPECT_EQ(found.size(), 1);
}

} // namespace
