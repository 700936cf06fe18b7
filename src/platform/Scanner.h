#pragma once

#include "runtime/Events.h"
#include "runtime/Scheduler.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class Fonts;
class Node;

// Symbology numbers of the scanner's results, in the ZBar numbering that the server
// and the app's result handling speak.
namespace Symbology {
inline constexpr int None = 0;
inline constexpr int Partial = 1;
inline constexpr int Ean2 = 2;
inline constexpr int Ean5 = 5;
inline constexpr int Ean8 = 8;
inline constexpr int UpcE = 9;
inline constexpr int Isbn10 = 10;
inline constexpr int UpcA = 12;
inline constexpr int Ean13 = 13;
inline constexpr int Isbn13 = 14;
inline constexpr int Composite = 15;
inline constexpr int Interleaved2of5 = 25;
inline constexpr int DataBar = 34;
inline constexpr int DataBarExpanded = 35;
inline constexpr int Codabar = 38;
inline constexpr int Code39 = 39;
inline constexpr int Pdf417 = 57;
inline constexpr int QrCode = 64;
inline constexpr int SqCode = 80;
inline constexpr int Code93 = 93;
inline constexpr int Code128 = 128;

// The product barcodes: their results are looked up on the server.
bool isProductBarcode(int number);
// The symbologies named in a configuration text: numbers or names ("13", "EAN13",
// "qr_code"), separated by commas, semicolons or spaces. Unknown entries are left out
// and listed in `unknown`. An empty text gives an empty list (look for everything).
QList<int> parseList(const QString& text, QStringList* unknown = nullptr);
} // namespace Symbology

// What a scan is started with. Texts and colours come from the configuration.
struct ScanOptions {
    QString symbologies;           // the configuration's list, passed unchanged
    std::optional<QString> heading; // not set: no heading
    std::optional<QString> message; // not set: no message
    QString cancelLabel;
    quint32 uiColour = 0x000000;   // bars and buttons
    quint32 textColour = 0xFFFFFF;
    QImage overlay;                // drawn over the camera image at its own size; null: none
    QString refocusInterval;       // passed unchanged, in the scanner's unit (ms)
    std::optional<QRectF> viewport; // stage pixels: scan inside this frame; none: full screen
    double unit = 1;               // stage pixels per base unit, for the texts and buttons

    // Fixed for every scan of the app.
    int maxResults = 1;
    int densityX = 1;
    int densityY = 1;
    bool rearCamera = true;
    bool torchAuto = true;
    bool overlayAtOwnSize = true;
};

// A barcode and QR scanner with a camera. Events:
//  Found                 fields "text", "symbology" (int): a code was read; the scan
//                        reads no more codes until started again
//  Cancelled             the user cancelled the scan (its view has gone)
//  AuthorisationChanged  field "status": authorisationName()
class Scanner : public EventDispatcher {
public:
    static inline const QString Found = QStringLiteral("codeFound");
    static inline const QString Cancelled = QStringLiteral("scanCancelled");
    static inline const QString AuthorisationChanged = QStringLiteral("cameraAuthorisationChanged");

    enum class Authorisation { Authorised, ShouldExplain, Denied, NotDetermined, Restricted, Unknown };
    static QString authorisationName(Authorisation a);

    // Whether the device has a scanner (a camera, or an image fed in its place).
    virtual bool available() const = 0;
    virtual Authorisation authorisation() const = 0;
    // Asks the user for the camera; the answer comes with AuthorisationChanged.
    virtual void requestAuthorisation() = 0;

    // Starts a scan: full screen, or inside options.viewport. A scan running is
    // replaced.
    virtual void start(const ScanOptions& options) = 0;
    // Ends the scan (its view goes); nothing when none runs.
    virtual void stop() = 0;
    virtual bool scanning() const = 0;
    // Lets the camera go; a later start takes it again.
    virtual void release() { stop(); }

    // Where the scanner draws its view (the top of the display tree) and the faces
    // of its texts. Scanners without a view of their own ignore it.
    virtual void setSurface(const std::shared_ptr<Node>& stage, const Fonts* fonts)
    {
        Q_UNUSED(stage);
        Q_UNUSED(fonts);
    }
};

// The camera permission of a scanner without a system prompt (the desktop's, the
// tests'): a state kept here, changes raised on the scanner, and a request answered
// on the next pass with the answer set.
class KeptCameraPermission {
public:
    KeptCameraPermission(Scheduler& scheduler, Scanner& owner, Scanner::Authorisation initial);
    Scanner::Authorisation state() const { return state_; }
    void set(Scanner::Authorisation a);
    void request();
    void setAnswer(Scanner::Authorisation a) { answer_ = a; }

private:
    Scheduler& scheduler_;
    Scanner& owner_;
    Scanner::Authorisation state_;
    Scanner::Authorisation answer_ = Scanner::Authorisation::Authorised;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Test fake: records the scans asked for; the test reads codes and cancels.
class FakeScanner final : public Scanner {
public:
    explicit FakeScanner(Scheduler& scheduler, bool available = true);
    ~FakeScanner() override;

    bool available() const override { return available_; }
    Authorisation authorisation() const override { return permission_.state(); }
    void requestAuthorisation() override;
    void start(const ScanOptions& options) override;
    void stop() override;
    bool scanning() const override { return scanning_; }

    // As if the user changed it in the system settings (raises AuthorisationChanged).
    void setAuthorisation(Authorisation a) { permission_.set(a); }
    // What the user answers to a request (on the next pass).
    void setAnswer(Authorisation a) { permission_.setAnswer(a); }
    // A code read by the running scan; false (nothing raised) when none runs.
    bool read(const QString& text, int symbology);
    // The user cancels the running scan.
    bool cancel();

    const QList<ScanOptions>& starts() const { return starts_; }
    int stops() const { return stops_; }
    int authorisationRequests() const { return requests_; }

private:
    bool available_;
    bool scanning_ = false;
    KeptCameraPermission permission_;
    QList<ScanOptions> starts_;
    int stops_ = 0;
    int requests_ = 0;
};
