#pragma once

#include "platform/Http.h"
#include "platform/Scanner.h"
#include "runtime/Events.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Initialize;

// The code scanner: starts scans with the configuration's options and acts on the
// code found. A QR code carries a flylink, an app link or an outside address; a
// product barcode is looked up on the server; codes of other symbologies are run as
// app links. Created in step 8 of the start-up; creation loads the overlay picture
// and connects the scanner's events.
class Scan {
public:
    explicit Scan(Initialize& app);
    ~Scan();
    Scan(const Scan&) = delete;
    Scan& operator=(const Scan&) = delete;

    // Checks the camera permission, then (when the camera is allowed) starts a scan in
    // the frame of scan_mode "viewport" or full screen. Without permission nothing
    // more: the check has asked the user or told why, and the user starts again.
    void startScan();
    // The camera permission by the scanner's state: allowed, asked for, or an alert
    // that tells why not. Runs again whenever the state changes.
    void checkAuthorisation();
    // Stops listening to the scanner and lets it go; the next startScan listens again.
    void stopScan();
    // Whether the device has a scanner.
    bool hasScanner() const;

    // The options of the next scan, from the configuration.
    ScanOptions options() const;
    // What a found code does (the scanner's result comes here); the scan is stopped.
    void onCodeFound(const QString& text, int symbology);

    // Whether a text contains a web address: "http" or "https", "://", then a host of
    // at least two dot-separated parts of letters, digits, "_" and "-".
    static bool containsAddress(const QString& text);
    // The first such address in the text, up to the next white space, without the
    // punctuation that ends a sentence; "" when there is none.
    static QString addressIn(const QString& text);

    // The overlay picture once loaded (null before, or when it could not be loaded).
    const QImage& overlay() const { return overlay_; }

    // Where the scanner's app links and flylinks go: the app's link handling
    // (Helper::parseAppLink, Helper::parseFlylink); a test may put its own.
    std::function<void(const QString& link)> parseAppLink;
    std::function<void(const QString& flylink, const QString& component)> parseFlylink;

private:
    void loadOverlay();
    void connectScanner();
    void disconnectScanner();
    void lookUpBarcode(const QString& code, int symbology);
    void onBarcodeAnswer(const HttpResponse& response);
    void alert(const QString& action, const QString& title, const QString& message, const QString& address = {});
    QString language(const QString& key) const;
    QString param(const QString& key) const;
    void report(const QString& text) const;

    Initialize& app_;
    QImage overlay_;
    std::vector<ListenerId> listeners_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
