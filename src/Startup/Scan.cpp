/*
 * Connects the device scanner to the app's link handling. Creation wires the scanner's events and
 * asks for the overlay picture; startScan checks the camera permission and starts a scan with the
 * options read from the configuration at that moment. A found code comes back as an event to
 * onCodeFound, which turns it into a flylink, an app link, an alert or a barcode lookup on the
 * server, whose answer ends in onBarcodeAnswer. The scanner belongs to the platform and lives
 * longer than this object, so the destructor takes back what was given to it, and the network
 * callbacks test alive_ before they touch the object.
 */
#include "Startup/Scan.h"

#include "Initialize.h"
#include "Startup/AppStage.h"
#include "Startup/Conf.h"
#include "Startup/Effects.h"
#include "Startup/Geo.h"
#include "Startup/Messages.h"
#include "Startup/NavigationPort.h"
#include "Startup/Permissions.h"
#include "Startup/Stg.h"
#include "display/Fonts.h"
#include "display/Stage.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {

const QString kChannel = QStringLiteral("scanner");

// A screen link: title, view, id and preset all there and not empty (0 counts as empty).
bool namesScreen(const Record& link)
{
    for (const char* key : {"title", "view", "id", "preset"})
        if (link.isEmpty(QLatin1String(key)))
            return false;
    return true;
}

} // namespace

// Both link handlers are set before the scanner is wired, because onCodeFound calls them. They are
// plain members that can be replaced or emptied, which is why their callers test them first.
Scan::Scan(Initialize& app) : app_(app)
{
    parseAppLink = [this](const QString& link) { app_.helper().parseAppLink(link); };
    parseFlylink = [this](const QString& flylink, const QString& component) {
        app_.helper().parseFlylink(flylink, component);
    };
    // A device may have no scanner at all. The surface is set only when there is a stage to draw
    // on; the fonts may be null.
    if (Scanner* scanner = app_.platform().scanner.get()) {
        const Fonts* fonts = app_.get<Fonts>();
        if (Stage* stage = appStage(app_))
            scanner->setSurface(std::static_pointer_cast<Node>(stage->shared_from_this()), fonts);
    }
    // The events don't wait for the overlay: a scan started before it has loaded, or
    // when it can't be loaded, still handles its code (it just has no overlay).
    connectScanner();
    loadOverlay();
}

Scan::~Scan()
{
    // Goes first: the overlay and barcode callbacks hold weak copies of alive_, so from here on a
    // late answer returns before it uses this object.
    alive_.reset();
    disconnectScanner();
    // The scanner outlives the app's services: it keeps no view, stage or fonts of ours.
    if (Scanner* scanner = app_.platform().scanner.get()) {
        scanner->stop();
        scanner->setSurface({}, nullptr);
    }
}

// Without a Conf the answer is "", the same as for a setting left empty, so callers need one test
// for both cases.
QString Scan::param(const QString& key) const
{
    const Conf* conf = app_.get<Conf>();
    return conf ? conf->Params.str(key) : QString();
}

QString Scan::language(const QString& key) const
{
    return Conf::userText(app_, key);
}

void Scan::report(const QString& text) const
{
    app_.debug(kChannel, text);
}

void Scan::loadOverlay()
{
    // No overlay configured, or no image loader on this platform: overlay_ stays null and scans
    // run without a picture.
    const QString path = param(QStringLiteral("scanner_overlay"));
    if (path.isEmpty() || !app_.platform().images)
        return;
    // The server base URL ends in "/": joined without a second one.
    QString root = app_.config().DOMAIN_ROOT;
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // The path loses its leading slashes as the root lost its trailing ones, so root "base//" and
    // path "/img/frame.png" join as "base/img/frame.png".
    QString rest = path;
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    ImageRequest request;
    QString why;
    request.url = Helper::serverResource(QUrl(root + QLatin1Char('/') + rest), app_.config().DOMAIN_ROOT, &why);
    // An empty URL is serverResource's refusal, with the reason in why. Nothing is requested then.
    if (request.url.isEmpty()) {
        report(QStringLiteral("SCANNER > overlay refused (%1); scans go without it ").arg(why));
        return;
    }
    request.scale = ScaleMode::None;
    request.crop = false;
    // The callback captures a bare this, and the picture may arrive after the object has gone; the
    // weak copy is how it finds out.
    const std::weak_ptr<int> alive = alive_;
    app_.platform().images->load(request, [this, alive](const ImageResult& result) {
        if (alive.expired())
            return;
        if (!result.ok) {
            report(QStringLiteral("SCANNER > overlay not loaded (%1); scans go without it ").arg(result.error));
            return;
        }
        // Picked up by the next call of options(). A scan that has already been started was given
        // its options without it.
        overlay_ = result.fitted.picture();
    });
}

void Scan::connectScanner()
{
    Scanner* scanner = app_.platform().scanner.get();
    // A filled listeners_ means the events are wired, so repeated calls add nothing and one code
    // is not handled twice.
    if (!scanner || !listeners_.empty())
        return;
    listeners_.push_back(scanner->addListener(
        Scanner::Found,
        [this](Event& e) {
            onCodeFound(e.field(QStringLiteral("text")).toString(), e.field(QStringLiteral("symbology")).toInt());
        },
        alive_));
    // A cancelled scan needs no action from the app.
    listeners_.push_back(scanner->addListener(Scanner::Cancelled, [](Event&) {}, alive_));
    listeners_.push_back(
        scanner->addListener(Scanner::AuthorisationChanged, [this](Event&) { checkAuthorisation(); }, alive_));
}

void Scan::disconnectScanner()
{
    if (Scanner* scanner = app_.platform().scanner.get())
        for (ListenerId id : listeners_)
            scanner->removeListener(id);
    // Emptied even when there is no scanner, because connectScanner takes a filled list as a sign
    // that it has nothing to do.
    listeners_.clear();
}

// Builds the options afresh for each start, so a changed setting or an overlay that has loaded
// since takes effect with the next scan.
ScanOptions Scan::options() const
{
    const Conf* conf = app_.get<Conf>();
    const Record params = conf ? conf->Params : Record();
    ScanOptions o;
    o.symbologies = params.str(QStringLiteral("scanner_symbologies"));
    // An empty heading or message leaves the default of ScanOptions in place, while the cancel
    // label below is taken over even when it is empty.
    if (const QString heading = params.str(QStringLiteral("scanner_heading")); !heading.isEmpty())
        o.heading = heading;
    if (const QString message = params.str(QStringLiteral("scanner_message")); !message.isEmpty())
        o.message = message;
    o.cancelLabel = params.str(QStringLiteral("scanner_cancel"));
    o.uiColour = params.colour(QStringLiteral("scanner_ui_color"), 0x000000);
    o.textColour = params.colour(QStringLiteral("scanner_text_color"), 0xFFFFFF);
    o.overlay = overlay_;
    o.refocusInterval = params.str(QStringLiteral("scanner_refocus_interval"));
    const Stg* stg = app_.get<Stg>();
    // Falls back to 1 when the stage has not been measured; a scale of 0 would shrink the frame
    // below to nothing.
    const double scale = stg && stg->stageScale > 0 ? stg->stageScale : 1;
    o.unit = scale;
    // The frame's position and height are given in base units and its width is the whole stage.
    // With scale 2, x 10, y 50, height 200 and a stage 640 wide, the frame is (20, 100, 640, 400).
    // With another scan_mode the viewport keeps its default.
    if (params.str(QStringLiteral("scan_mode")) == QLatin1String("viewport")) {
        const double width = stg ? stg->stageW : 0;
        o.viewport = QRectF(scale * params.num(QStringLiteral("scan_viewport_x")),
                            scale * params.num(QStringLiteral("scan_viewport_y")), width,
                            scale * params.num(QStringLiteral("scan_viewport_h")));
    }
    return o;
}

void Scan::startScan()
{
    // Either way the camera permission is looked at before the scanner, so the user is asked or
    // told why before the state is read below.
    if (Permissions* permissions = app_.get<Permissions>())
        permissions->checkCameraPermission();
    else
        checkAuthorisation();
    Scanner* scanner = app_.platform().scanner.get();
    if (!scanner || !scanner->available()) {
        report(QStringLiteral("SCANNER > no camera on this device "));
        return;
    }
    // Reads the state as the check left it. When the user is still being asked, this start ends
    // here, and the answer doesn't resume it.
    if (scanner->authorisation() != Scanner::Authorisation::Authorised)
        return;
    // Has an effect only after stopScan, which removed the listeners; otherwise they are there
    // since creation.
    connectScanner();
    scanner->start(options());
}

bool Scan::hasScanner() const
{
    const Scanner* scanner = app_.platform().scanner.get();
    return scanner && scanner->available();
}

void Scan::checkAuthorisation()
{
    Scanner* scanner = app_.platform().scanner.get();
    if (!hasScanner())
        return;
    Permissions* permissions = app_.get<Permissions>();
    // Keeps the flag in Permissions in step with the scanner's state; without that service the
    // check still asks or alerts.
    const auto allowed = [permissions](bool yes) {
        if (permissions)
            permissions->CameraAuthorized = yes;
    };
    const QString problem = language(QStringLiteral("MESSAGE_TITLE_PERMISSION_PROBLEM"));
    switch (scanner->authorisation()) {
    case Scanner::Authorisation::Authorised:
        allowed(true);
        break;
    // A state that calls for an explanation is handled as a refusal: the same alert tells the user
    // about the permission.
    case Scanner::Authorisation::ShouldExplain:
    case Scanner::Authorisation::Denied:
        allowed(false);
        alert(QStringLiteral("close"), problem, language(QStringLiteral("MESSAGE_CAMERA_PERMISSION_DENIED")));
        break;
    case Scanner::Authorisation::Restricted:
        allowed(false);
        alert(QStringLiteral("close"), problem, language(QStringLiteral("MESSAGE_CAMERA_PERMISSION_RESTRICTED")));
        break;
    // The flag stays false while the question is open. The answer arrives as AuthorisationChanged,
    // and its listener runs this method again to settle the flag.
    case Scanner::Authorisation::NotDetermined:
    case Scanner::Authorisation::Unknown:
        allowed(false);
        scanner->requestAuthorisation();
        break;
    }
}

void Scan::stopScan()
{
    disconnectScanner();
    if (Scanner* scanner = app_.platform().scanner.get())
        scanner->release();
}

void Scan::alert(const QString& action, const QString& title, const QString& message, const QString& address)
{
    if (Messages* messages = app_.get<Messages>())
        messages->showAlert(action, title, message, true, true, address);
}

// ------------------------------------------------------------------ a code found

bool Scan::containsAddress(const QString& text)
{
    // The host needs a dot, so a bare "localhost" after the scheme doesn't match. The expression
    // is static and is compiled once.
    static const QRegularExpression address(QStringLiteral("https?://[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)+"));
    return address.match(text).hasMatch();
}

QString Scan::addressIn(const QString& text)
{
    static const QRegularExpression address(QStringLiteral("https?://[A-Za-z0-9_-]+(?:\\.[A-Za-z0-9_-]+)+\\S*"));
    // The pattern runs up to the next white space and so takes in punctuation that closes the
    // sentence. The loop below cuts it from the end: a match that ends in "/menu)." loses "." and
    // then ")", and ends in "/menu". With no match the string is empty and the loop doesn't run.
    QString found = address.match(text).captured(0);
    static const QString sentenceEnd = QStringLiteral(".,;:!?)]}'\"»");
    while (!found.isEmpty() && sentenceEnd.contains(found.back()))
        found.chop(1);
    return found;
}

void Scan::onCodeFound(const QString& text, int symbology)
{
    if (Effects* effects = app_.get<Effects>())
        effects->playSound(QStringLiteral("Scanner"));
    report(QStringLiteral("SCANNER > Detected Content: %1, symbology %2 ").arg(Redaction::length(text)).arg(symbology));
    // Text that is not a JSON record becomes an empty record, so the tests for a flylink and an
    // app link fail and the plain text gets as far as the address test.
    const Record code = Record::parse(text.toUtf8()).value_or(Record());

    // The order decides between the meanings of a QR code: a flylink wins over an app link, and
    // both win over an address. A record that names a screen and also contains a web address is
    // therefore run as an app link and doesn't offer the address.
    if (symbology == Symbology::QrCode) {
        const QString flylink = Loose::text(code.value(QStringLiteral("flylink")));
        if (!flylink.isEmpty()) {
            // A flylink without a component goes to the app's own, QEL_CODENAME.
            const QString cmp = Loose::text(code.value(QStringLiteral("cmp")));
            if (parseFlylink)
                parseFlylink(flylink, cmp.isEmpty() ? QString(AppConstants::QEL_CODENAME) : cmp);
        } else if (!code.isEmpty(QStringLiteral("apicall")) || namesScreen(code)) {
            if (parseAppLink)
                parseAppLink(text);
        } else if (containsAddress(text)) {
            // The scanned text is shown as text, and only the address in it can be opened.
            alert(QStringLiteral("navigate"), language(QStringLiteral("SCANNER_URL_DETECTED")),
                  language(QStringLiteral("SCANNER_URL_DETECTED_MESSAGE")) + QStringLiteral("<br/><strong>") +
                      text.toHtmlEscaped() + QStringLiteral("</strong>"),
                  addressIn(text));
        } else {
            alert(QStringLiteral("close"), language(QStringLiteral("SCANNER_CODE_UNKNOWN")),
                  language(QStringLiteral("SCANNER_CODE_UNKNOWN_MESSAGE")));
        }
    } else if (Symbology::isProductBarcode(symbology)) {
        lookUpBarcode(text, symbology);
    } else if (parseAppLink) {
        parseAppLink(text);
    }

    // The scan ends whatever the code was, also when it was unknown or no handler was set.
    if (Scanner* scanner = app_.platform().scanner.get())
        scanner->stop();
}

void Scan::lookUpBarcode(const QString& code, int symbology)
{
    // With location use switched off, or not allowed, no position goes to the server.
    const Geo* geo = app_.get<Geo>();
    const AppConfig& config = app_.config();
    // Without a Geo service both coordinates are sent as the text of 0.
    const HttpRequest request = HttpRequest::get(QUrl(config.DOMAIN_ROOT + QStringLiteral("index.php")),
                                                 {
                                                     {QStringLiteral("appkey"), config.APP_KEY},
                                                     {QStringLiteral("option"), AppConstants::QEL_CODENAME},
                                                     {QStringLiteral("code"), code},
                                                     {QStringLiteral("lat"), Geo::coordinateText(geo ? geo->latToSend() : 0)},
                                                     {QStringLiteral("lon"), Geo::coordinateText(geo ? geo->lonToSend() : 0)},
                                                     {QStringLiteral("view"), QStringLiteral("services")},
                                                     {QStringLiteral("task"), QStringLiteral("barcode")},
                                                     {QStringLiteral("sym"), QString::number(symbology)},
                                                 });
    const std::weak_ptr<int> alive = alive_;
    app_.platform().http->send(request, [this, alive](const HttpResponse& response) {
        if (!alive.expired())
            onBarcodeAnswer(response);
    });
}

void Scan::onBarcodeAnswer(const HttpResponse& response)
{
    // A failed request is only written to the debug channel; the user sees no alert for it.
    if (!response.ok) {
        report(QStringLiteral("SCANNER > barcode lookup failed (%1) ").arg(response.error));
        return;
    }
    const std::optional<Record> answer = Record::parse(response.body);
    if (answer && namesScreen(*answer)) {
        // The handler takes text, so the record is written out again as compact JSON and follows
        // the same way as a scanned app link.
        if (parseAppLink)
            parseAppLink(QString::fromUtf8(QJsonDocument(answer->json()).toJson(QJsonDocument::Compact)));
    } else if (answer && answer->contains(QStringLiteral("title")) && answer->contains(QStringLiteral("message"))) {
        alert(QStringLiteral("close"), answer->str(QStringLiteral("title")), answer->str(QStringLiteral("message")));
    } else {
        // A body that can't be parsed and a record of neither form show the same alert; only the
        // first is reported as well.
        if (!answer)
            report(QStringLiteral("SCANNER > barcode answer is not a JSON record "));
        alert(QStringLiteral("close"), language(QStringLiteral("SCANNER_CODE_UNKNOWN")),
              language(QStringLiteral("SCANNER_CODE_UNKNOWN_MESSAGE")));
    }
}
